#pragma once

#include "app/Service.h"
#include "library/CoursePlace.h"
#include "library/PreparedContents.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Opening a course: reads its row, asks the content service for newer documents, stores what changed and
// fetches the course's pictures, telling the window each step as a signal. One opening at a time; Cancel
// (going back, another course, closing) drops every answer still out, so nothing of one course is ever
// written or shown under another.
class CourseOpening : public QObject
{
    Q_OBJECT
public:
    // What the window shows once a course is open.
    struct Course
    {
        CoursePlace place;
        QJsonObject info;
        QJsonArray data;
        QJsonObject user;
        int offline = 0;           // the network error of a refresh that did not reach the service, else 0
        PreparedContents prepared; // the contents as the page shows them, read off the interface thread
    };

    // deadlineMs bounds each answer (the refresh, every picture) as a whole; see Service::Deadline.
    explicit CourseOpening(QNetworkAccessManager& network, QObject* parent = nullptr,
                           int deadlineMs = Service::answerDeadlineMs);

    // False (and nothing happens) while another opening is under way. A course that cannot be opened at all
    // is said (Missing, Refused, Failed) before it returns.
    bool Start(const QByteArray& lid, const QByteArray& cid);
    void Cancel();
    bool Busy() const { return busy; }

    // Fetches every picture a part of the open course's contents document names, recursively.
    void Images(const QJsonArray& array);

signals:
    // The course row is not there (any more): the course list is out of date.
    void Missing();
    // The stored folder is not an absolute path; nothing was asked or written.
    void Refused(const QString& path);
    // The row could not be read (the store reported why) or the service refused the refresh with this
    // HTTP status.
    void Failed(int status);
    void Opened(const CourseOpening::Course& course);
    // The course picture is in the pictures folder, or will not come this time.
    void PictureReady();
    // A file named by the documents (a picture, a lesson's subtitles) was fetched into the pictures folder.
    void PictureStored(const QString& name);

private:
    void reply(QNetworkReply* answer, const QByteArray& info, const QByteArray& data, int serial);
    // Back on the interface thread with the contents read: the course opens unless cancelled meanwhile.
    void opened(const Course& course, int serial);
    // Fetches one picture into the pictures folder unless it is there; PictureReady follows for the course
    // picture.
    void fetchPicture(const QString& name, bool coursePicture);

    QNetworkAccessManager& network;
    const int deadlineMs;
    bool busy = false;
    // Counts openings and cancellations: an answer for an older one is dropped.
    int serial = 0;
    CoursePlace place;
    bool hasFolder = false;
};
