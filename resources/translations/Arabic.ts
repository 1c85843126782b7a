<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>ExamRules</name>
    <message numerus="yes">
        <source>%n دقیقه</source>
        <translation>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقتان</numerusform>
            <numerusform>%n دقائق</numerusform>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ساعت</source>
        <translation>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعتان</numerusform>
            <numerusform>%n ساعات</numerusform>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n روز</source>
        <translation>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يومان</numerusform>
            <numerusform>%n أيام</numerusform>
            <numerusform>%n يومًا</numerusform>
            <numerusform>%n يوم</numerusform>
        </translation>
    </message>
    <message>
        <source>گذرانده شده</source>
        <translation>تم اجتيازه</translation>
    </message>
    <message>
        <source>پیش نیاز مطالب بعدی</source>
        <translation>شرط للدروس اللاحقة</translation>
    </message>
    <message>
        <source>حداقل درصد صحیح: %1</source>
        <translation>درجة النجاح: %1%</translation>
    </message>
    <message numerus="yes">
        <source>مدت آزمون: %n دقیقه</source>
        <translation>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
            <numerusform>مدة الاختبار: %n دقيقتان</numerusform>
            <numerusform>مدة الاختبار: %n دقائق</numerusform>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
        </translation>
    </message>
    <message>
        <source>شرکت مجدد: %1</source>
        <translation>الإعادة بعد: %1</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</source>
        <translation>› إجابات صحيحة: %1 من %2، بلغت درجة النجاح.</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</source>
        <translation>› إجابات صحيحة: %1 من %2، لم تبلغ درجة النجاح.</translation>
    </message>
</context>
<context>
    <name>MEnd</name>
    <message>
        <source>Replay</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Next Lesson</source>
        <translation>الدرس التالي</translation>
    </message>
    <message>
        <source>Lesson Finished</source>
        <translation>انتهى الدرس</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الذهاب إلى الاختبار</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>دعم الحزمة</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>مساعدة أخطاء الشبكة</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة الأخطاء</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من البرنامج.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>حدث خطأ الشبكة %1 أثناء الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>الخطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب مسبقًا لهذا القسم.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرّر مساحة لا تقل عن %2 ميغابايت على محرك الأقراص %1.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>حدث خطأ أثناء معالجة الملف. إذا تكرر ذلك، فاحذف الملف ونزّله من جديد.</translation>
    </message>
    <message>
        <source>Lcn Offline %1.</source>
        <translation>حدث خطأ الشبكة %1 أثناء التحديث. يمكنك استخدام الدورة دون اتصال، لكن قد تكون بياناتها قديمة.</translation>
    </message>
    <message>
        <source>Crs Inactive.</source>
        <translation>قام الناشر بإلغاء تفعيل هذه الدورة.</translation>
    </message>
    <message>
        <source>Crs Expired.</source>
        <translation>انتهت صلاحية الوصول إلى هذه الدورة. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من البرنامج مدعومًا. يُرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>لم يرفع الناشر هذا الملف أو حذفه من الخادم.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>يتطلب تشغيل هذا الملف إصدارًا أحدث من البرنامج.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا المحتوى لأحد الأسباب التالية: عدم اجتياز الاختبار المطلوب مسبقًا، أو عدم سداد الأقساط، أو غير ذلك... تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
    <message>
        <source>File Too Large %1.</source>
        <translation>ملف هذا الدرس أكبر من 4 غيغابايت، ونظام الملفات FAT في محرك الأقراص %1 لا يستطيع حفظ ملف بهذا الحجم. انقل الدورة إلى محرك أقراص بنظام ملفات آخر، مثل NTFS أو exFAT، عبر «تغيير موقع التخزين» في قائمة الدورة.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>بدء الاختبار</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
    <message>
        <source>End Anyway</source>
        <translation>إنهاء على أي حال</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Exam Unanswered %1.</source>
        <translation>لم تُجب عن %1 من الأسئلة. هل تريد إنهاء الاختبار؟</translation>
    </message>
    <message>
        <source>Exam Pass Kept.</source>
        <translation>يبقى نجاحك السابق في هذا الاختبار قائمًا.</translation>
    </message>
    <message>
        <source>› زمان آزمون پایان یافت.</source>
        <translation>› انتهى وقت الاختبار.</translation>
    </message>
    <message>
        <source>› ارتباط با سرور برقرار نشد.</source>
        <translation>› تعذّر الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>› شرکت مجدد در آزمون پس از: %1</source>
        <translation>› يمكن إعادة الاختبار بعد: %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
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
        <translation>حدث الخطأ %1 أثناء التنزيل من %2</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>إعادة ضبط الأخطاء</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف مؤقت/تنزيل</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;لم تتم إضافة أي ملف إلى قائمة التنزيل.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;لإضافة ملف إلى قائمة التنزيل، انقر عليه بزر الفأرة الأيمن واختر «إضافة إلى قائمة التنزيل».&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;التنزيل المجدول معطّل.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;لتفعيل التنزيل المجدول، حدّد وقت بدء التنزيل وانتهائه في إعدادات البرنامج.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Storage Limit %1.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;توقفت قائمة التنزيل: كان تنزيل الملف التالي سيتجاوز حدّ التخزين البالغ %1.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;ارفع الحدّ في الإعدادات أو احذف الملفات التي لم تعد بحاجة إليها.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Key Tab</source>
        <translation>التنقل بين عناصر التحكم</translation>
    </message>
    <message>
        <source>Key Enter</source>
        <translation>فتح العنصر المحدد أو ضغطه</translation>
    </message>
    <message>
        <source>Key Tenths</source>
        <translation>الانتقال إلى 0٪ … 90٪ من الدرس</translation>
    </message>
    <message>
        <source>Key Chapter</source>
        <translation>الفصل السابق أو التالي</translation>
    </message>
    <message>
        <source>Key Leave Full Screen</source>
        <translation>الخروج من ملء الشاشة</translation>
    </message>
    <message>
        <source>Key Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Key Mute</source>
        <translation>كتم الصوت أو إعادته</translation>
    </message>
    <message>
        <source>Key Subtitles</source>
        <translation>إظهار الترجمة أو إخفاؤها</translation>
    </message>
    <message>
        <source>Key Rate</source>
        <translation>أبطأ أو أسرع</translation>
    </message>
    <message>
        <source>Key Volume</source>
        <translation>رفع الصوت أو خفضه</translation>
    </message>
    <message>
        <source>Key Seek</source>
        <translation>عشر ثوانٍ إلى الخلف أو الأمام</translation>
    </message>
    <message>
        <source>Key Play</source>
        <translation>تشغيل أو إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>مفاتيح لوحة المفاتيح</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل من آخر موضع عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>الإيقاف المؤقت والاستئناف عند تغيّر تركيز النافذة</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>تُطبَّق اللغة الجديدة بعد إعادة تشغيل البرنامج. هل تريد إعادة تشغيله الآن؟</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من الساعة</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>حتى الساعة</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>معطّل</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى البرنامج مفتوحًا خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Storage Limit</source>
        <translation>حدّ التخزين</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 غيغابايت</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>التخزين المؤقت</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسطة</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>الإخراج</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>جهاز الإخراج الافتراضي</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العينة</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل أخذ العينات</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة ضبط قاعدة بيانات البرنامج</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>تؤدي إعادة ضبط البرنامج إلى حذف جميع الدورات المسجّلة، لكنها لا تحذف الملفات. هل أنت متأكد من إعادة ضبط البرنامج؟</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحة التنزيل</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>إظهار موقع التخزين</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير موقع التخزين</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختر موقعًا جديدًا</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>هل أنت متأكد أنك تريد حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لا يحذف ملفاتها. هل أنت متأكد أنك تريد حذف %1؟</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>تعذّر حذف الملفات:</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>تنزيل الدورة كاملة</translation>
    </message>
    <message>
        <source>Course Stored %1.</source>
        <translation>جميع دروس %1 محفوظة على هذا الحاسوب بالفعل.</translation>
    </message>
    <message>
        <source>Course Not Opened %1.</source>
        <translation>افتح %1 مرة واحدة لتُعرف دروسها، ثم يمكن تنزيلها.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>متابعة</translation>
    </message>
    <message>
        <source>Left Off %1 %2</source>
        <translation>الأخير: %1 · شوهد %2%</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف من قائمة التنزيل</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>لم تكن هناك مساحة كافية على القرص لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا المحتوى لأحد الأسباب التالية: عدم اجتياز الاختبار المطلوب مسبقًا، أو عدم سداد الأقساط، أو غير ذلك... تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>لم تعد دورة هذا الملف في المكتبة، لذا لا يوجد مجلد لحفظه فيه.</translation>
    </message>
    <message>
        <source>File Too Large.</source>
        <translation>هذا الملف أكبر من 4 غيغابايت، ونظام الملفات FAT في محرك أقراصه لا يستطيع حفظ ملف بهذا الحجم. انقل الدورة إلى محرك أقراص بنظام ملفات آخر، مثل NTFS أو exFAT، عبر «تغيير موقع التخزين» في قائمة الدورة.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Playback Position</source>
        <translation>موضع التشغيل</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>الترجمة</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم/إلغاء كتم الصوت</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائمًا في المقدمة</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>الحجم العادي</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار/إخفاء الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>هل أنت متأكد أنك تريد حذف ملف %1؟</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>إعادة ضبط البرنامج</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث خطأ %1 في قاعدة البيانات. يُنصح بإعادة ضبط البرنامج.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زيادة سرعة التشغيل تزيد عبء المعالجة بالنسبة نفسها، وقد تسبب تقطّع التشغيل في الأجهزة ذات المعالجات الضعيفة.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينتهِ الاختبار بعد.</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>تعذّر حذف الملفات:</translation>
    </message>
    <message>
        <source>Course Folder Relative %1.</source>
        <translation>مجلد الدورة %1 ليس مسارًا كاملًا. اختر مجلدها من جديد عبر «تغيير موقع التخزين» في قائمة الدورة.</translation>
    </message>
    <message>
        <source>Subtitle File Refused.</source>
        <translation>لا يستطيع المشغل قراءة الترجمة من هذا الملف. أفلت ملف SubRip ‏(.srt) أو WebVTT ‏(.vtt) بترميز UTF-8 على الدرس قيد التشغيل.</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
    <message>
        <source>Library Empty.</source>
        <translation>لا توجد أي دورة في مكتبتك بعد.</translation>
    </message>
    <message>
        <source>Courses Origin.</source>
        <translation>تأتي الدورات كملفات حزم ‎.velmora من صفحة التنزيل الخاصة بكل دورة على الموقع. أضف واحدًا بالزر أدناه أو أفلته على هذه النافذة.</translation>
    </message>
</context>
<context>
    <name>WSide</name>
    <message>
        <source>Choose Course Package</source>
        <translation>اختر حزمة الدورة</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>حزم الدورات</translation>
    </message>
    <message>
        <source>Choose Storage Folder</source>
        <translation>اختر مجلد التخزين</translation>
    </message>
    <message>
        <source>Package Unreadable %1.</source>
        <translation>تعذرت قراءة الملف %1.</translation>
    </message>
    <message>
        <source>Package Foreign %1.</source>
        <translation>الملف %1 ليس حزمة دورة. حزم الدورات هي ملفات ‎.velmora من صفحة تنزيل الدورة.</translation>
    </message>
    <message>
        <source>Package Identifier %1.</source>
        <translation>حزمة الدورة %1 تالفة: معرّف الحزمة غير صالح.</translation>
    </message>
    <message>
        <source>Package Empty %1.</source>
        <translation>لا تحتوي حزمة الدورة %1 على أي دورة.</translation>
    </message>
    <message>
        <source>Package Course %1 %2.</source>
        <translation>حزمة الدورة %1 تالفة: الدورة رقم %2 فيها غير صالحة.</translation>
    </message>
    <message>
        <source>Storage Folder %1.</source>
        <translation>تعذر إنشاء مجلد التخزين %1.</translation>
    </message>
    <message>
        <source>Courses Present %1.</source>
        <translation>هذه الدورات موجودة في مكتبتك مسبقًا وتُركت كما هي:&lt;br&gt;%1</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Stored Whole</source>
        <translation>محفوظ على هذا الحاسوب</translation>
    </message>
    <message>
        <source>Stored Part %1</source>
        <translation>محفوظ جزئيًا: %1%</translation>
    </message>
    <message>
        <source>Not Stored</source>
        <translation>غير محفوظ على هذا الحاسوب</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Course Bytes %1</source>
        <translation>%1 على هذا الحاسوب</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>متابعة</translation>
    </message>
    <message>
        <source>Continue With %1</source>
        <translation>المتابعة مع %1</translation>
    </message>
</context>
</TS>
