<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>ExamRules</name>
    <message numerus="yes">
        <source>%n دقیقه</source>
        <translation>
            <numerusform>%n دقیقه</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ساعت</source>
        <translation>
            <numerusform>%n ساعت</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n روز</source>
        <translation>
            <numerusform>%n روز</numerusform>
        </translation>
    </message>
    <message>
        <source>گذرانده شده</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>پیش نیاز مطالب بعدی</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>حداقل درصد صحیح: %1</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message numerus="yes">
        <source>مدت آزمون: %n دقیقه</source>
        <translation>
            <numerusform>مدت آزمون: %n دقیقه</numerusform>
        </translation>
    </message>
    <message>
        <source>شرکت مجدد: %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</source>
        <translation>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</source>
        <translation>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</translation>
    </message>
</context>
<context>
    <name>MEnd</name>
    <message>
        <source>Replay</source>
        <translation>پخش دوباره</translation>
    </message>
    <message>
        <source>Next Lesson</source>
        <translation>درس بعدی</translation>
    </message>
    <message>
        <source>Lesson Finished</source>
        <translation>درس به پایان رسید</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>دریافت دوباره</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>پشتیبانی بسته آموزشی</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دریافت نسخه جدید</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>راهنمای خطای شبکه</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدیدی از برنامه در دسترس است.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هنگام ارتباط با سرور، خطای شبکه %1 رخ داد.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت از فضای درایو %1 را آزاد کنید.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>هنگام پردازش فایل خطایی رخ داد. اگر این خطا تکرار شد، فایل را حذف و دوباره دریافت کنید.</translation>
    </message>
    <message>
        <source>Lcn Offline %1.</source>
        <translation>هنگام به‌روزرسانی، خطای شبکه %1 رخ داد. می‌توانید به‌صورت آفلاین از دوره استفاده کنید، اما ممکن است اطلاعات آن به‌روز نباشد.</translation>
    </message>
    <message>
        <source>Crs Inactive.</source>
        <translation>این دوره توسط ناشر غیرفعال شده است.</translation>
    </message>
    <message>
        <source>Crs Expired.</source>
        <translation>مهلت دسترسی به این دوره به پایان رسیده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود. لطفاً نسخه جدید را دریافت و نصب کنید.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل توسط ناشر بارگذاری نشده یا از سرور حذف شده است.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>برای پخش این فایل به نسخه جدیدتری از برنامه نیاز است.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارگذاری این فایل هنوز کامل نشده است.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دریافت فایل برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دسترسی به این مطلب به یکی از این دلایل ممکن نیست: نگذراندن آزمون پیش‌نیاز، پرداخت نکردن اقساط یا... برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
    <message>
        <source>File Too Large %1.</source>
        <translation>فایل این درس بزرگ‌تر از ۴ گیگابایت است و سیستم فایل FAT درایو %1 فایلی به این بزرگی را نگه نمی‌دارد. دوره را با «تغییر محل ذخیره» در منوی دوره به درایوی با سیستم فایل دیگری، مانند NTFS یا exFAT، منتقل کنید.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>End Anyway</source>
        <translation>پایان در هر صورت</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>Exam Unanswered %1.</source>
        <translation>به %1 سوال پاسخ نداده‌اید. آزمون پایان یابد؟</translation>
    </message>
    <message>
        <source>Exam Pass Kept.</source>
        <translation>قبولی پیشین شما در این آزمون به قوت خود باقی است.</translation>
    </message>
    <message>
        <source>› زمان آزمون پایان یافت.</source>
        <translation>› زمان آزمون پایان یافت.</translation>
    </message>
    <message>
        <source>› ارتباط با سرور برقرار نشد.</source>
        <translation>› ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>› شرکت مجدد در آزمون پس از: %1</source>
        <translation>› شرکت مجدد در آزمون پس از: %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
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
        <translation>خطای %1 هنگام دریافت از %2</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دریافت‌های زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دریافت</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دریافت</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دریافت</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;هیچ فایلی به فهرست دریافت اضافه نشده است.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;برای افزودن فایل به فهرست دریافت، روی آن راست‌کلیک کنید و «افزودن به فهرست دریافت» را انتخاب کنید.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;دریافت زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;برای فعال کردن دریافت زمان‌بندی‌شده، ساعت شروع و پایان دریافت را در تنظیمات برنامه تعیین کنید.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Storage Limit %1.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;فهرست دریافت متوقف شد: با دریافت فایل بعدی، سقف فضای ذخیره‌سازی %1 رد می‌شد.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;سقف را در تنظیمات بالاتر ببرید یا فایل‌هایی را که دیگر لازم ندارید حذف کنید.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Key Tab</source>
        <translation>رفتن میان کنترل‌ها</translation>
    </message>
    <message>
        <source>Key Enter</source>
        <translation>باز کردن یا زدن مورد انتخاب‌شده</translation>
    </message>
    <message>
        <source>Key Tenths</source>
        <translation>رفتن به ۰ تا ۹۰ درصد درس</translation>
    </message>
    <message>
        <source>Key Chapter</source>
        <translation>فصل قبلی یا بعدی</translation>
    </message>
    <message>
        <source>Key Leave Full Screen</source>
        <translation>خروج از تمام صفحه</translation>
    </message>
    <message>
        <source>Key Full Screen</source>
        <translation>تمام صفحه</translation>
    </message>
    <message>
        <source>Key Mute</source>
        <translation>قطع یا وصل صدا</translation>
    </message>
    <message>
        <source>Key Subtitles</source>
        <translation>روشن یا خاموش کردن زیرنویس</translation>
    </message>
    <message>
        <source>Key Rate</source>
        <translation>کندتر یا تندتر</translation>
    </message>
    <message>
        <source>Key Volume</source>
        <translation>افزایش یا کاهش صدا</translation>
    </message>
    <message>
        <source>Key Seek</source>
        <translation>ده ثانیه به عقب یا جلو</translation>
    </message>
    <message>
        <source>Key Play</source>
        <translation>پخش یا توقف</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>کلیدهای صفحه‌کلید</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامه پخش از جای قبلی هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامه پخش با تغییر فوکوس پنجره</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>راه‌اندازی مجدد</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زبان جدید پس از راه‌اندازی مجدد برنامه اعمال می‌شود. آیا می‌خواهید برنامه را اکنون دوباره راه‌اندازی کنید؟</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دریافت شبانه</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از ساعت</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا ساعت</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه باز باشد.</translation>
    </message>
    <message>
        <source>Storage Limit</source>
        <translation>سقف حجم</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 گیگابایت</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دریافت نسخه سبک فایل</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با پردازنده گرافیکی</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>دستگاه خروجی پیش‌فرض</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای تک‌کاناله</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه داده برنامه</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>بازنشانی برنامه همه دوره‌های ثبت‌شده را حذف می‌کند، اما فایل‌ها را حذف نمی‌کند. آیا از بازنشانی برنامه مطمئن هستید؟</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحه پشتیبانی بسته آموزشی</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحه دریافت</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل‌های %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف دوره، فایل‌های آن را حذف نمی‌کند. آیا مطمئن هستید که می‌خواهید %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>فایل‌ها حذف نشدند:</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>دانلود کل دوره</translation>
    </message>
    <message>
        <source>Course Stored %1.</source>
        <translation>همه درس‌های %1 روی این رایانه ذخیره شده‌اند.</translation>
    </message>
    <message>
        <source>Course Not Opened %1.</source>
        <translation>ابتدا یک بار %1 را باز کنید تا درس‌های آن مشخص شود؛ سپس می‌توانید آن را دانلود کنید.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>ادامه</translation>
    </message>
    <message>
        <source>Left Off %1 %2</source>
        <translation>آخرین: %1 · %2% دیده شده</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف از فهرست دریافت</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیره فایل روی دیسک وجود نداشت.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل، خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دریافت فایل برای این حساب محدود شده است. برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دسترسی به این مطلب به یکی از این دلایل ممکن نیست: نگذراندن آزمون پیش‌نیاز، پرداخت نکردن اقساط یا... برای اطلاعات بیشتر با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>دوره‌ی این فایل دیگر در کتابخانه نیست، پس پوشه‌ای برای ذخیره‌ی آن وجود ندارد.</translation>
    </message>
    <message>
        <source>File Too Large.</source>
        <translation>این فایل بزرگ‌تر از ۴ گیگابایت است و سیستم فایل FAT درایو آن فایلی به این بزرگی را نگه نمی‌دارد. دوره را با «تغییر محل ذخیره» در منوی دوره به درایوی با سیستم فایل دیگری، مانند NTFS یا exFAT، منتقل کنید.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Playback Position</source>
        <translation>موقعیت پخش</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>پخش/توقف</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>زیرنویس</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>قطع/وصل صدا</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه در بالا</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک‌کردن</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ‌کردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام صفحه</translation>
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
        <translation>نمایش/پنهان‌کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دریافت</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل %1 را حذف کنید؟</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>خطای %1 در پایگاه داده رخ داد. توصیه می‌شود برنامه را بازنشانی کنید.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت بیشتر می‌کند و در دستگاه‌هایی با پردازنده ضعیف ممکن است باعث قطع شدن پخش شود.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز به پایان نرسیده است.</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>فایل‌ها حذف نشدند:</translation>
    </message>
    <message>
        <source>Course Folder Relative %1.</source>
        <translation>پوشهٔ دوره %1 یک مسیر کامل نیست. پوشهٔ آن را با «تغییر محل ذخیره» در منوی دوره دوباره انتخاب کنید.</translation>
    </message>
    <message>
        <source>Subtitle File Refused.</source>
        <translation>پخش‌کننده نمی‌تواند از این فایل زیرنویس بخواند. یک فایل SubRip (.srt) یا WebVTT (.vtt) با کدگذاری UTF-8 را روی درسی که پخش می‌شود رها کنید.</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
    <message>
        <source>Library Empty.</source>
        <translation>هنوز هیچ دوره‌ای در کتابخانه شما نیست.</translation>
    </message>
    <message>
        <source>Courses Origin.</source>
        <translation>دوره‌ها به شکل فایل‌های بسته ‎.velmora از صفحه دریافت هر دوره در وب‌سایت به دست می‌آیند. با دکمه زیر یکی را اضافه کنید یا آن را روی همین پنجره رها کنید.</translation>
    </message>
</context>
<context>
    <name>WSide</name>
    <message>
        <source>Choose Course Package</source>
        <translation>انتخاب بسته دوره</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>بسته‌های دوره</translation>
    </message>
    <message>
        <source>Choose Storage Folder</source>
        <translation>انتخاب پوشه ذخیره</translation>
    </message>
    <message>
        <source>Package Unreadable %1.</source>
        <translation>فایل %1 خوانده نشد.</translation>
    </message>
    <message>
        <source>Package Foreign %1.</source>
        <translation>فایل %1 بسته دوره نیست. بسته‌های دوره فایل‌های ‎.velmora هستند که از صفحه دریافت هر دوره گرفته می‌شوند.</translation>
    </message>
    <message>
        <source>Package Identifier %1.</source>
        <translation>بسته دوره %1 خراب است: شناسه بسته آن معتبر نیست.</translation>
    </message>
    <message>
        <source>Package Empty %1.</source>
        <translation>بسته دوره %1 هیچ دوره‌ای ندارد.</translation>
    </message>
    <message>
        <source>Package Course %1 %2.</source>
        <translation>بسته دوره %1 خراب است: دوره شماره %2 آن معتبر نیست.</translation>
    </message>
    <message>
        <source>Storage Folder %1.</source>
        <translation>پوشه ذخیره %1 ساخته نشد.</translation>
    </message>
    <message>
        <source>Courses Present %1.</source>
        <translation>این دوره‌ها از قبل در کتابخانه شما هستند و بدون تغییر ماندند:&lt;br&gt;%1</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Stored Whole</source>
        <translation>روی این رایانه ذخیره شده</translation>
    </message>
    <message>
        <source>Stored Part %1</source>
        <translation>بخشی ذخیره شده: %1%</translation>
    </message>
    <message>
        <source>Not Stored</source>
        <translation>روی این رایانه ذخیره نشده</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Course Bytes %1</source>
        <translation>%1 روی این رایانه</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>ادامه</translation>
    </message>
    <message>
        <source>Continue With %1</source>
        <translation>ادامه با %1</translation>
    </message>
</context>
</TS>
