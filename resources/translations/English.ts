<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ExamRules</name>
    <message numerus="yes">
        <source>%n دقیقه</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ساعت</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n روز</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message>
        <source>گذرانده شده</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>پیش نیاز مطالب بعدی</source>
        <translation>Required for the later lessons</translation>
    </message>
    <message>
        <source>حداقل درصد صحیح: %1</source>
        <translation>Pass mark: %1%</translation>
    </message>
    <message numerus="yes">
        <source>مدت آزمون: %n دقیقه</source>
        <translation>
            <numerusform>Duration: %n minute</numerusform>
            <numerusform>Duration: %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>شرکت مجدد: %1</source>
        <translation>Retake after: %1</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</source>
        <translation>› %1 of %2 answers right: passed.</translation>
    </message>
    <message>
        <source>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</source>
        <translation>› %1 of %2 answers right: below the pass mark.</translation>
    </message>
</context>
<context>
    <name>MEnd</name>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Next Lesson</source>
        <translation>Next lesson</translation>
    </message>
    <message>
        <source>Lesson Finished</source>
        <translation>The lesson has ended</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Package Support</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>Network Error Help</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>Network error %1 occurred while connecting to the server.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error%1 in playing audio.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occured while openning the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occured while reading the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occured while writing the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>An error accured while processing the file, if it happens again, delete the file and download it again.</translation>
    </message>
    <message>
        <source>Lcn Offline %1.</source>
        <translation>Network Error%1 while updating. Altough you can use it offline but the data might be outdated.</translation>
    </message>
    <message>
        <source>Crs Inactive.</source>
        <translation>This course has been inactivated by the publisher.</translation>
    </message>
    <message>
        <source>Crs Expired.</source>
        <translation>Access to this course is expired, contact support for more information.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and instal the new version.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>This file requires a newer version of the app to be played.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occured while playing the file.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occured.</translation>
    </message>
    <message>
        <source>File Too Large %1.</source>
        <translation>This lesson’s file is larger than 4 GB, which the FAT file system of drive %1 cannot hold. Move the course to a drive with another file system, such as NTFS or exFAT, with “Change Storage Location” in the course’s menu.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
    <message>
        <source>End Anyway</source>
        <translation>End anyway</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Exam Unanswered %1.</source>
        <translation>%1 questions are not answered. End the exam anyway?</translation>
    </message>
    <message>
        <source>Exam Pass Kept.</source>
        <translation>Your earlier pass of this exam stands.</translation>
    </message>
    <message>
        <source>› زمان آزمون پایان یافت.</source>
        <translation>› The time is up.</translation>
    </message>
    <message>
        <source>› ارتباط با سرور برقرار نشد.</source>
        <translation>› The server could not be reached.</translation>
    </message>
    <message>
        <source>› شرکت مجدد در آزمون پس از: %1</source>
        <translation>› Retake possible in: %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;To add a file to the download list, right-click on it and select Add to Download List.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;To activate the scheduled download, set the start and end time of the download in the program settings.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Storage Limit %1.</source>
        <translation>&lt;div style="margin-bottom:2px;"&gt;&lt;b&gt;The download list stopped: the storage limit of %1 would be passed.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;Raise the limit in Settings or delete files you no longer need.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Key Tab</source>
        <translation>Move between the controls</translation>
    </message>
    <message>
        <source>Key Enter</source>
        <translation>Open or press what has the focus</translation>
    </message>
    <message>
        <source>Key Tenths</source>
        <translation>To 0% … 90% of the lesson</translation>
    </message>
    <message>
        <source>Key Chapter</source>
        <translation>Previous or next chapter</translation>
    </message>
    <message>
        <source>Key Leave Full Screen</source>
        <translation>Leave full screen</translation>
    </message>
    <message>
        <source>Key Full Screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Key Mute</source>
        <translation>Mute or unmute</translation>
    </message>
    <message>
        <source>Key Subtitles</source>
        <translation>Subtitles on or off</translation>
    </message>
    <message>
        <source>Key Rate</source>
        <translation>Slower or faster</translation>
    </message>
    <message>
        <source>Key Volume</source>
        <translation>Volume up or down</translation>
    </message>
    <message>
        <source>Key Seek</source>
        <translation>Back or forward ten seconds</translation>
    </message>
    <message>
        <source>Key Play</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>Keyboard keys</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>The new language takes effect after the program restarts. Do you want to restart it now?</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Storage Limit</source>
        <translation>Storage Limit</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>Default Output Device</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Resetting the program deletes all registered courses, but it wont delete the files. Are you sure to reset the program?</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete %1?</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>The files could not be deleted:</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>Download Course</translation>
    </message>
    <message>
        <source>Course Stored %1.</source>
        <translation>Every lesson of %1 is already on this computer.</translation>
    </message>
    <message>
        <source>Course Not Opened %1.</source>
        <translation>Open %1 once, so its lessons are known; then it can be downloaded.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Left Off %1 %2</source>
        <translation>Last: %1 · %2% watched</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>The course of this file is no longer in the library, so there is no folder to save it in.</translation>
    </message>
    <message>
        <source>File Too Large.</source>
        <translation>This file is larger than 4 GB, which the FAT file system of its drive cannot hold. Move the course to a drive with another file system, such as NTFS or exFAT, with “Change Storage Location” in the course’s menu.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Playback Position</source>
        <translation>Playback position</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Slidebar</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Subtitles</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalize</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Slidebar</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>Add to Download List</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Delete File</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>Back to Courses</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>Close Search</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>Database error %1 occurred. Resetting the program is recommended.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Delete Failed.</source>
        <translation>The files could not be deleted:</translation>
    </message>
    <message>
        <source>Course Folder Relative %1.</source>
        <translation>The course folder %1 is not a full path. Choose its folder again with “Change Storage Location” in the course’s menu.</translation>
    </message>
    <message>
        <source>Subtitle File Refused.</source>
        <translation>The player cannot read subtitles from this file. Drop a SubRip (.srt) or WebVTT (.vtt) file, in UTF-8, on the playing lesson.</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
    <message>
        <source>Library Empty.</source>
        <translation>There are no courses in your library yet.</translation>
    </message>
    <message>
        <source>Courses Origin.</source>
        <translation>Courses come as .velmora package files from each course&apos;s download page on the web site. Add one with the button below or drop it on this window.</translation>
    </message>
</context>
<context>
    <name>WSide</name>
    <message>
        <source>Choose Course Package</source>
        <translation>Choose Course Package</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>Course Packages</translation>
    </message>
    <message>
        <source>Choose Storage Folder</source>
        <translation>Choose Storage Folder</translation>
    </message>
    <message>
        <source>Package Unreadable %1.</source>
        <translation>The file %1 could not be read.</translation>
    </message>
    <message>
        <source>Package Foreign %1.</source>
        <translation>The file %1 is not a course package. Course packages are .velmora files from a course&apos;s download page.</translation>
    </message>
    <message>
        <source>Package Identifier %1.</source>
        <translation>The course package %1 is damaged: its package identifier is not valid.</translation>
    </message>
    <message>
        <source>Package Empty %1.</source>
        <translation>The course package %1 holds no course.</translation>
    </message>
    <message>
        <source>Package Course %1 %2.</source>
        <translation>The course package %1 is damaged: course %2 in it is not valid.</translation>
    </message>
    <message>
        <source>Storage Folder %1.</source>
        <translation>The storage folder %1 could not be created.</translation>
    </message>
    <message>
        <source>Courses Present %1.</source>
        <translation>These courses are already in your library and were left as they are:&lt;br&gt;%1</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Stored Whole</source>
        <translation>Stored on this computer</translation>
    </message>
    <message>
        <source>Stored Part %1</source>
        <translation>Stored in part: %1%</translation>
    </message>
    <message>
        <source>Not Stored</source>
        <translation>Not stored on this computer</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Course Bytes %1</source>
        <translation>%1 on this computer</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Continue With %1</source>
        <translation>Continue with %1</translation>
    </message>
</context>
</TS>
