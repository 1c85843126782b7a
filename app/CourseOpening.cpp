#include "app/CourseOpening.h"

#include "app/CourseSync.h"
#include "app/Service.h"
#include "app/UploadRecords.h"
#include "engine/HandOver.h"
#include "library/CourseDocument.h"
#include "store/CourseStore.h"
#include "store/UploadStore.h"
#include "store/UserRecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRunnable>
#include <QSaveFile>
#include <QThreadPool>

CourseOpening::CourseOpening(QNetworkAccessManager& manager, QObject* parent, int deadline)
    : QObject(parent), network(manager), deadlineMs(deadline)
{
    qRegisterMetaType<CourseOpening::Course>("CourseOpening::Course");
}

bool CourseOpening::Start(const QByteArray& lid, const QByteArray& cid)
{
    if (busy) return false;
    busy = true;
    const int current = ++serial;
    CourseStore::Row row;
    const CourseStore::Found found = CourseStore::Find(lid, cid, row);
    if (found != CourseStore::Found::Yes) {
        busy = false;
        if (found == CourseStore::Found::No)
            emit Missing();
        else
            emit Failed(0);
        return true;
    }
    // A relative folder would be resolved against wherever the process happens to run.
    if (!row.path.isEmpty() && QDir::isRelativePath(row.path)) {
        busy = false;
        emit Refused(row.path);
        return true;
    }
    place = {lid, cid, row.path};

    QNetworkRequest request{QUrl(Service::Address())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply* answer = network.post(request, CourseSync::RefreshBody(lid, cid, row.sync));
    Service::LimitBody(answer, Service::refreshAnswerLimit);
    Service::Deadline(answer, deadlineMs);
    connect(
        answer, &QNetworkReply::finished, this,
        [this, answer, info = row.info, data = row.data, current] { reply(answer, info, data, current); });
    return true;
}

void CourseOpening::Cancel()
{
    ++serial;
    busy = false;
}

void CourseOpening::reply(QNetworkReply* answer, const QByteArray& storedInfo, const QByteArray& storedData,
                          int current)
{
    if (current != serial) return;
    busy = false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
        emit Failed(status);
        return;
    }
    Course course;
    course.place = place;
    course.info = CourseDocument::parseObject(storedInfo);
    course.user = UserRecords::Load(place.lid);
    // The stored contents, unless the refresh brings new ones, are parsed with the rest of their reading.
    QByteArray unparsed = storedData;
    // A row without a storage folder would put pictures wherever the process happens to run.
    hasFolder = !place.folder.isEmpty();
    if (hasFolder) QDir(place.folder).mkpath(QStringLiteral("data"));

    const std::optional<QByteArray> body = answer->error() == QNetworkReply::NoError
                                               ? Service::ReadBody(answer, Service::refreshAnswerLimit)
                                               : std::nullopt;
    if (!body) {
        // An answer past its limit counts as one cut off by it.
        course.offline = answer->error() != QNetworkReply::NoError
                             ? int(answer->error())
                             : int(QNetworkReply::OperationCanceledError);
    } else {
        const CourseSync::Reply refreshed = CourseSync::ReadReply(*body, now);
        if (refreshed.hasCourse) {
            course.info = refreshed.info;
            course.data = refreshed.data;
            unparsed.clear();
            CourseStore::StoreDocuments(place.lid, place.cid, course.info, course.data, refreshed.stamp);
        }
        // A queue that cannot be read cannot tell which passes are still on their way: the stored record
        // stays as it is. The queue is only asked about the passes the service does not list (seldom any),
        // and answers from the table itself: a queue of a year offline is megabytes, and this runs on the
        // interface thread at every opening.
        const UploadRecords::ResultPick pick = UploadRecords::ResultExamPick(place.lid);
        QSet<QByteArray> queuedResults;
        if (UploadStore::Present(pick.marks, pick.minimumLength, pick.examAt, UploadRecords::idLength,
                                 CourseSync::UnlistedPasses(course.user, refreshed), queuedResults)) {
            course.user = CourseSync::UserRecordAfter(course.user, refreshed, queuedResults);
            UserRecords::Store(place.lid, course.user);
        }
    }
    CourseStore::SetLast(place.lid, place.cid, now);

    // The contents are read and laid out on a pool thread: a course of thousands of entries opens without the
    // interface waiting for it. Still busy meanwhile: the answer belongs to this opening.
    busy = true;
    QPointer<CourseOpening> self(this);
    QThreadPool::globalInstance()->start(
        QRunnable::create([self, course = std::move(course), unparsed, current]() mutable {
            if (!unparsed.isEmpty()) course.data = CourseDocument::parseArray(unparsed);
            course.prepared = PreparedContents::Read(course.data, course.user, course.place.folder);
            // Through the application object, which outlives the opening: the opening may be gone.
            HandOver::Queue(QCoreApplication::instance(), [self, course = std::move(course), current] {
                if (self) self->opened(course, current);
            });
        }));
}

void CourseOpening::opened(const Course& course, int current)
{
    if (current != serial) return;
    busy = false;
    emit Opened(course);
    if (current != serial) return;
    if (hasFolder) {
        fetchPicture(course.info.value(QLatin1String("img")).toString(), true);
        Images(course.data);
    } else {
        emit PictureReady();
    }
}

void CourseOpening::Images(const QJsonArray& array)
{
    if (!hasFolder) return;
    for (const QString& name : CourseDocument::picturePaths(array))
        fetchPicture(name, false);
}

void CourseOpening::fetchPicture(const QString& name, bool coursePicture)
{
    const QString clean = CourseDocument::pictureName(name);
    const QString path = CourseDocument::pictureInFolder(CourseDocument::picturesFolder(place.folder), clean);
    if (clean.isEmpty() || path.isEmpty() || QFile::exists(path)) {
        if (coursePicture) emit PictureReady();
        return;
    }
    const int current = serial;
    QNetworkReply* answer = network.get(QNetworkRequest(QUrl(CourseSync::PictureAddress(clean))));
    Service::LimitBody(answer, Service::pictureLimit);
    Service::Deadline(answer, deadlineMs);
    connect(answer, &QNetworkReply::finished, this, [this, answer, path, clean, coursePicture, current] {
        const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 3xx comes without a network error; only a 2xx carries the picture. The file appears under its
        // name only when complete, so a failed fetch leaves nothing and is tried at the next opening. A
        // picture of a course closed meanwhile still belongs in that course's folder.
        if (answer->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            const std::optional<QByteArray> picture = Service::ReadBody(answer, Service::pictureLimit);
            QSaveFile file(path);
            if (picture && file.open(QIODevice::WriteOnly)) {
                file.write(*picture);
                if (file.commit()) emit PictureStored(clean);
            }
        }
        if (coursePicture && current == serial) emit PictureReady();
    });
}
