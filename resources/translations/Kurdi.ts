<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ku" sourcelanguage="en">
<context>
    <name>ExamRules</name>
    <message numerus="yes">
        <source>%n دقیقه</source>
        <translation>
            <numerusform>%n خولەک</numerusform>
            <numerusform>%n خولەک</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ساعت</source>
        <translation>
            <numerusform>%n کاتژمێر</numerusform>
            <numerusform>%n کاتژمێر</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n روز</source>
        <translation>
            <numerusform>%n ڕۆژ</numerusform>
            <numerusform>%n ڕۆژ</numerusform>
        </translation>
    </message>
    <message>
        <source>گذرانده شده</source>
        <translation>دەرچوو</translation>
    </message>
    <message>
        <source>پیش نیاز مطالب بعدی</source>
        <translation>پێشمەرجی وانەکانی دواتر</translation>
    </message>
    <message>
        <source>حداقل درصد صحیح: %1</source>
        <translation>نمرەی دەرچوون: %1%</translation>
    </message>
    <message numerus="yes">
        <source>مدت آزمون: %n دقیقه</source>
        <translation>
            <numerusform>ماوەی تاقیکردنەوە: %n خولەک</numerusform>
            <numerusform>ماوەی تاقیکردنەوە: %n خولەک</numerusform>
        </translation>
    </message>
    <message>
        <source>شرکت مجدد: %1</source>
        <translation>دووبارەکردنەوە دوای: %1</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</source>
        <translation>› وەڵامی ڕاست: %1 لە %2، نمرەی دەرچوون بەدەست هات.</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</source>
        <translation>› وەڵامی ڕاست: %1 لە %2، نمرەی دەرچوون بەدەست نەهات.</translation>
    </message>
</context>
<context>
    <name>MEnd</name>
    <message>
        <source>Replay</source>
        <translation>دووبارە لێدانەوە</translation>
    </message>
    <message>
        <source>Next Lesson</source>
        <translation>وانەی داهاتوو</translation>
    </message>
    <message>
        <source>Lesson Finished</source>
        <translation>وانەکە کۆتایی هات</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>دووبارە داگرتنەوە</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>دووبارە هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>بچۆ بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>پشتگیری پاکێج</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>داگرتنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>یارمەتی هەڵەی تۆڕ</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>یارمەتی هەڵە</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>لە کاتی پەیوەندیکردن بە ڕاژەکارەوە هەڵەی تۆڕی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>لە کاتی خوێندنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت بۆشایی لە دیسکی %1 چۆڵ بکە.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>لە کاتی پرۆسێسکردنی فایلەکەدا هەڵەیەک ڕوویدا. ئەگەر دووبارە بووەوە، فایلەکە بسڕەوە و دووبارە دایبگرەوە.</translation>
    </message>
    <message>
        <source>Lcn Offline %1.</source>
        <translation>لە کاتی نوێکردنەوەدا هەڵەی تۆڕی %1 ڕوویدا. دەتوانیت بەبێ ئینتەرنێت بەکاری بهێنیت، بەڵام لەوانەیە زانیارییەکان کۆن بن.</translation>
    </message>
    <message>
        <source>Crs Inactive.</source>
        <translation>ئەم خولە لەلایەن بڵاوکەرەوە ناچالاک کراوە.</translation>
    </message>
    <message>
        <source>Crs Expired.</source>
        <translation>ماوەی دەستگەیشتن بەم خولە تەواو بووە، بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانی نوێ دابگرە و دایبمەزرێنە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە بار نەکراوە یان لەلایەن بڵاوکەرەوە لە ڕاژەکار سڕاوەتەوە.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>بۆ لێدانی ئەم فایلە وەشانێکی نوێتری بەرنامەکە پێویستە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>ئەم فایلە هێشتا بە تەواوی بار نەکراوە.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>داگرتن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دەستگەیشتن بەم بابەتە ئەستەمە بەهۆی یەکێک لەم هۆکارانە: تێنەپەڕاندنی تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان... بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>لە کاتی لێدانی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەیەکی نەناسراوی %1-%2 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Too Large %1.</source>
        <translation>فایلی ئەم وانەیە لە 4 گیگابایت گەورەترە، و سیستەمی فایلی FATی دیسکی %1 ناتوانێت فایلێکی ئەوەندە گەورە هەڵبگرێت. بە «گۆڕینی شوێنی هەڵگرتن» لە لیستی خولەکەدا، خولەکە بگوازەرەوە بۆ دیسکێک کە سیستەمی فایلی تری هەیە، وەک NTFS یان exFAT.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>کۆتاییهێنان بە تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Anyway</source>
        <translation>بەهەرحاڵ کۆتایی پێبهێنە</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>گەڕانەوە</translation>
    </message>
    <message>
        <source>Exam Unanswered %1.</source>
        <translation>وەڵامی %1 پرسیارت نەداوەتەوە. تاقیکردنەوەکە کۆتایی پێبهێنرێت؟</translation>
    </message>
    <message>
        <source>Exam Pass Kept.</source>
        <translation>دەرچوونی پێشووت لەم تاقیکردنەوەیەدا وەک خۆی دەمێنێتەوە.</translation>
    </message>
    <message>
        <source>› زمان آزمون پایان یافت.</source>
        <translation>› کاتی تاقیکردنەوە تەواو بوو.</translation>
    </message>
    <message>
        <source>› ارتباط با سرور برقرار نشد.</source>
        <translation>› پەیوەندی بە ڕاژەکارەوە نەکرا.</translation>
    </message>
    <message>
        <source>› شرکت مجدد در آزمون پس از: %1</source>
        <translation>› دووبارەکردنەوەی تاقیکردنەوە دوای: %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>یارمەتی تۆڕ</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی داگرتن لە %2</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی داگرتن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>ڕێکخستنەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>وەستان/داگرتن</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>یارمەتی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;هیچ فایلێک بۆ لیستی داگرتن زیاد نەکراوە.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;بۆ زیادکردنی فایلێک بۆ لیستی داگرتن، کلیکی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی داگرتن» هەڵبژێرە.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;داگرتنی خشتەکراو ناچالاکە.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;بۆ چالاککردنی داگرتنی خشتەکراو، کاتی دەستپێک و کۆتایی داگرتن لە ڕێکخستنەکانی بەرنامەدا دیاری بکە.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Storage Limit %1.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;لیستی داگرتن ڕاگیرا: داگرتنی فایلی دواتر سنووری شوێنی هەڵگرتنی %1 تێدەپەڕاند.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;سنوورەکە لە ڕێکخستنەکاندا بەرز بکەرەوە یان ئەو فایلانە بسڕەوە کە چیتر پێویستت پێیان نییە.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Key Tab</source>
        <translation>گواستنەوە لە نێوان کۆنترۆڵەکان</translation>
    </message>
    <message>
        <source>Key Enter</source>
        <translation>کردنەوە یان لێدانی ئەوەی هەڵبژێردراوە</translation>
    </message>
    <message>
        <source>Key Tenths</source>
        <translation>چوون بۆ 0٪ … 90٪ی وانەکە</translation>
    </message>
    <message>
        <source>Key Chapter</source>
        <translation>بەشی پێشوو یان دواتر</translation>
    </message>
    <message>
        <source>Key Leave Full Screen</source>
        <translation>دەرچوون لە پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Key Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Key Mute</source>
        <translation>بێدەنگکردن یان گەڕاندنەوەی دەنگ</translation>
    </message>
    <message>
        <source>Key Subtitles</source>
        <translation>پیشاندان یان شاردنەوەی ژێرنووس</translation>
    </message>
    <message>
        <source>Key Rate</source>
        <translation>هێواشتر یان خێراتر</translation>
    </message>
    <message>
        <source>Key Volume</source>
        <translation>بەرزکردنەوە یان نزمکردنەوەی دەنگ</translation>
    </message>
    <message>
        <source>Key Seek</source>
        <translation>دە چرکە بۆ دواوە یان پێشەوە</translation>
    </message>
    <message>
        <source>Key Play</source>
        <translation>لێدان یان وەستان</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>کلیلەکانی تەختەکلیل</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>یارمەتی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>لێدان لە شوێنی پێشوو بەردەوام بێت</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>وەستان و بەردەوامبوون لەگەڵ چالاکبوونی پەنجەرە</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دەستپێکردنەوە</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زمانە نوێیەکە دوای دەستپێکردنەوەی بەرنامەکە جێبەجێ دەبێت. دەتەوێت ئێستا بەرنامەکە دەستپێبکەیتەوە؟</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>داگرتنی شەوانە</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە کاتژمێر</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا کاتژمێر</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>کوژاوە</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>پێویستە بەرنامەکە لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Storage Limit</source>
        <translation>سنووری قەبارە</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 گیگابایت</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>داگرتنی وەشانی سووکی فایل</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>پیشاندانی ڤیدیۆ بە کارتی گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچە</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>ئامێری دەرچەی بنەڕەت</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونە</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خۆکار</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی تاککەناڵ</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی بنکەدراوەی بەرنامە</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>ڕێکخستنەوەی بەرنامە هەموو خولە تۆمارکراوەکان دەسڕێتەوە، بەڵام فایلەکان ناسڕێتەوە. دڵنیایت لە ڕێکخستنەوەی بەرنامەکە؟</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیری پاکێج</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>پەڕەی داگرتن</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>شوێنێکی نوێ هەڵبژێرە</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>دڵنیایت دەتەوێت فایلەکانی %1 بسڕیتەوە؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیایت دەتەوێت %1 بسڕیتەوە؟</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>فایلەکان نەسڕانەوە:</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>داگرتنی هەموو خولەکە</translation>
    </message>
    <message>
        <source>Course Stored %1.</source>
        <translation>هەموو وانەکانی %1 پێشتر لەسەر ئەم کۆمپیوتەرە پاشەکەوت کراون.</translation>
    </message>
    <message>
        <source>Course Not Opened %1.</source>
        <translation>سەرەتا جارێک %1 بکەرەوە تا وانەکانی دیار بن؛ پاشان دەتوانیت دایبگریت.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>بەردەوامبوون</translation>
    </message>
    <message>
        <source>Left Off %1 %2</source>
        <translation>دوایین: %1 · %2% سەیر کراوە</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>سڕینەوە لە لیستی داگرتن</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>بۆشایی پێویست لەسەر دیسک نەبوو بۆ پاشەکەوتکردنی فایلەکە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>داگرتن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دەستگەیشتن بەم بابەتە ئەستەمە بەهۆی یەکێک لەم هۆکارانە: تێنەپەڕاندنی تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان... بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>خولی ئەم فایلە چیتر لە کتێبخانەدا نییە، بۆیە هیچ بوخچەیەک بۆ پاشەکەوتکردنی نییە.</translation>
    </message>
    <message>
        <source>File Too Large.</source>
        <translation>ئەم فایلە لە 4 گیگابایت گەورەترە، و سیستەمی فایلی FATی دیسکەکەی ناتوانێت فایلێکی ئەوەندە گەورە هەڵبگرێت. بە «گۆڕینی شوێنی هەڵگرتن» لە لیستی خولەکەدا، خولەکە بگوازەرەوە بۆ دیسکێک کە سیستەمی فایلی تری هەیە، وەک NTFS یان exFAT.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Playback Position</source>
        <translation>شوێنی لێدان</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/وەستان</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>ژێرنووس</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>کوژاوە</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بێدەنگکردن/گەڕاندنەوەی دەنگ</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان/شاردنەوەی شریتی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>دڵنیایت دەتەوێت فایلی %1 بسڕیتەوە؟</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 لە بنکەدراوەدا ڕوویدا. پێشنیار دەکرێت بەرنامەکە ڕێکبخەیتەوە.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە باری پرۆسێسکردن زیاد دەکات و لە ئامێرە لاوازەکاندا لەوانەیە ببێتە هۆی پچڕانی لێدان.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا کۆتایی نەهاتووە.</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>فایلەکان نەسڕانەوە:</translation>
    </message>
    <message>
        <source>Course Folder Relative %1.</source>
        <translation>بوخچەی خولەکە %1 ڕێڕەوێکی تەواو نییە. بە «گۆڕینی شوێنی هەڵگرتن» لە لیستی خولەکەدا دووبارە بوخچەکەی هەڵبژێرەوە.</translation>
    </message>
    <message>
        <source>Subtitle File Refused.</source>
        <translation>لێدەر ناتوانێت ژێرنووس لەم فایلە بخوێنێتەوە. فایلێکی SubRip (.srt) یان WebVTT (.vtt) بە UTF-8 بخە سەر ئەو وانەیەی لێدەدرێت.</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
    <message>
        <source>Library Empty.</source>
        <translation>هێشتا هیچ خولێک لە کتێبخانەکەتدا نییە.</translation>
    </message>
    <message>
        <source>Courses Origin.</source>
        <translation>خولەکان وەک فایلی پاکێجی ‎.velmora لە پەڕەی داگرتنی هەر خولێک لە ماڵپەڕەکەوە دێن. بە دوگمەی خوارەوە یەکێک زیاد بکە یان فڕێی بدە سەر ئەم پەنجەرەیە.</translation>
    </message>
</context>
<context>
    <name>WSide</name>
    <message>
        <source>Choose Course Package</source>
        <translation>هەڵبژاردنی پاکێجی خول</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>پاکێجەکانی خول</translation>
    </message>
    <message>
        <source>Choose Storage Folder</source>
        <translation>هەڵبژاردنی بوخچەی هەڵگرتن</translation>
    </message>
    <message>
        <source>Package Unreadable %1.</source>
        <translation>فایلی %1 نەخوێندرایەوە.</translation>
    </message>
    <message>
        <source>Package Foreign %1.</source>
        <translation>فایلی %1 پاکێجی خول نییە. پاکێجەکانی خول فایلی ‎.velmora ن کە لە پەڕەی داگرتنی خولەوە وەردەگیرێن.</translation>
    </message>
    <message>
        <source>Package Identifier %1.</source>
        <translation>پاکێجی خولی %1 تێکچووە: ناسنامەی پاکێجەکەی دروست نییە.</translation>
    </message>
    <message>
        <source>Package Empty %1.</source>
        <translation>پاکێجی خولی %1 هیچ خولێکی تێدا نییە.</translation>
    </message>
    <message>
        <source>Package Course %1 %2.</source>
        <translation>پاکێجی خولی %1 تێکچووە: خولی ژمارە %2 تێیدا دروست نییە.</translation>
    </message>
    <message>
        <source>Storage Folder %1.</source>
        <translation>بوخچەی هەڵگرتنی %1 دروست نەکرا.</translation>
    </message>
    <message>
        <source>Courses Present %1.</source>
        <translation>ئەم خولانە پێشتر لە کتێبخانەکەتدا هەن و وەک خۆیان هێڵدرانەوە:&lt;br&gt;%1</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Stored Whole</source>
        <translation>لەسەر ئەم کۆمپیوتەرە پاشەکەوت کراوە</translation>
    </message>
    <message>
        <source>Stored Part %1</source>
        <translation>بەشێکی پاشەکەوت کراوە: %1%</translation>
    </message>
    <message>
        <source>Not Stored</source>
        <translation>لەسەر ئەم کۆمپیوتەرە پاشەکەوت نەکراوە</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Course Bytes %1</source>
        <translation>%1 لەسەر ئەم کۆمپیوتەرە</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>بەردەوامبوون</translation>
    </message>
    <message>
        <source>Continue With %1</source>
        <translation>بەردەوامبوون لەگەڵ %1</translation>
    </message>
</context>
</TS>
