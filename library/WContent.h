#pragma once

#include "library/WSearch.h"

#include <QByteArray>
#include <QJsonObject>

class QLabel;
class SCourse;
class WExam;
class WSegment;

// An entry of a course's contents: the row in the side panel and the record the rest of the program reads.
class WContent : public WSearch
{
    Q_OBJECT
public:
    enum Kind
    {
        Media = 0,
        Text = 1,
        Exam = 2
    };

    // A record without a row, for code that only reads the values.
    explicit WContent(int kind, QWidget* parent = nullptr);
    // The row of the contents page for a listed document entry, numbered for display.
    WContent(int kind, int number, const QJsonObject& entry, WSegment* segment, WExam* gate, SCourse* page);

    bool Search(const QString& text) override;

    // Called by the window for the entry it opens and the one it leaves: the selected entry is
    // highlighted, shows its description and keeps its segment open.
    void SetSelected(bool selected);

    // Builds the row's labels if they are not there yet. Entries of a closed segment wait for the
    // segment's first opening, so a large course shows its page without laying out every row.
    void BuildRow();
    bool RowBuilt() const { return rowBuilt; }

    // A description label whose links open only when they are web or mail addresses.
    static QLabel* NewDescription(const QString& html);

    int kind;
    int duration = 0;      // seconds
    QByteArray id;         // 12 bytes
    WExam* gate = nullptr; // exam that must be passed first
    WSegment* segment = nullptr;
    QLabel* descLabel = nullptr;
    QString title;           // "name" as written
    SCourse* page = nullptr; // the contents page it is listed on
    bool selected = false;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Asks the window to open this entry.
    void Open();

private:
    // What the row shows, kept until it is built.
    int number = 0;
    QString type;
    QString desc;
    bool rowBuilt = false;
};
