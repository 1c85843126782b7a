#pragma once

#include "library/WPane.h"

#include <QTimer>

class QLineEdit;
class WLoad;

// A page frame with a search field. A query is applied only after the user has stopped typing
// for a while; meanwhile the list is replaced by a spinner.
class WSPane : public WPane
{
    Q_OBJECT
public:
    // Quiet time after the last edit before the query runs.
    static constexpr int debounceMs = 1500;

    explicit WSPane(QWidget* parent = nullptr);

    // Applies the search rule to the page's items; text is already lower-cased.
    virtual void Search(const QString& text) = 0;
    // Leaves the searching state without touching the current filtering.
    void ClearSearch();

    QLineEdit* Field() const { return field; }
    BButton* SearchButton() const { return searchButton; }
    BButton* CloseButton() const { return closeButton; }
    QWidget* SearchRow() const { return searchRow; }
    QWidget* HeaderRow() const { return row; }
    WLoad* Spinner() const { return spinner; }
    QTimer* Debounce() { return &debounce; }

private:
    QWidget* searchRow;
    QLineEdit* field;
    BButton* closeButton;
    BButton* searchButton;
    WLoad* spinner;
    QTimer debounce;
};
