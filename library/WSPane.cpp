#include "library/WSPane.h"

#include "widgets/BButton.h"
#include "widgets/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

WSPane::WSPane(QWidget* parent) : WPane(parent)
{
    searchRow = new QWidget;
    searchRow->setObjectName(QStringLiteral("search"));
    searchRow->hide();
    headerLayout->addWidget(searchRow);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    field = new QLineEdit;
    field->setPlaceholderText(tr("Search"));
    searchLayout->addWidget(field);
    closeButton = new BButton(QStringLiteral("close"), tr("Close Search"), 18, 30);
    searchLayout->addWidget(closeButton);
    // The field has no setter for its text direction; it switches the way a user's direction key does.
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier));

    searchButton = new BButton(QStringLiteral("search"), tr("Search"), 18, 30);
    rowLayout->addWidget(searchButton);

    spinner = new WLoad(nullptr, 50, 8, 22, QColor(QStringLiteral("#61D")));
    // The ring fills the place of the list while a query waits.
    spinner->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    mainLayout->addWidget(spinner, 1);
    spinner->hide();

    debounce.setSingleShot(true);
    connect(&debounce, &QTimer::timeout, this, [this] {
        Search(field->text().toLower());
        spinner->Stop();
        Scroll()->show();
    });

    connect(searchButton, &QPushButton::clicked, this, [this] {
        field->setFocus();
        searchRow->show();
        row->hide();
    });
    connect(closeButton, &QPushButton::clicked, this, [this] {
        Search(QString());
        ClearSearch();
    });
    // Only the user's edits: pages that empty the field programmatically must not start a query.
    connect(field, &QLineEdit::textEdited, this, [this] {
        Scroll()->hide();
        spinner->Progress(0);
        debounce.start(debounceMs);
    });
}

void WSPane::ClearSearch()
{
    field->clear();
    row->show();
    searchRow->hide();
    // A query still waiting would otherwise run against a list that has since been rebuilt or left.
    debounce.stop();
    spinner->Stop();
    Scroll()->show();
}
