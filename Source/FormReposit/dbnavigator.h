#pragma once

// A record navigator: first, prior, next and last record and refresh, over the data
// set of a data source. First and prior are off at the first record, next and last at
// the last, all of them while the data set is closed. The buttons follow the data set
// once control returns to the event loop.

#include "uComFunctions.h"

#include <QtWidgets/QWidget>

#include <array>

class QToolButton;

namespace db {
class DataSource;
}

class TDBNavigator : public QWidget
{
    Q_OBJECT
public:
    // In the order of the class library's navigator; only the navigation and refresh
    // buttons exist.
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

    explicit TDBNavigator(QWidget *parent = nullptr);
    ~TDBNavigator() override;

    // Not owned; set it back to nullptr before the source dies.
    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }

    // nullptr for a button the navigator does not have.
    QToolButton *button(Button which) const;
    // All ten places, in order, for the shared hint and glyph routines.
    TNavigatorButtons Buttons() const;

private:
    void run(Button which);
    void scheduleUpdate();
    void updateButtons();

    db::DataSource *m_source = nullptr;
    int m_link = -1;
    bool m_updatePending = false;
    std::array<QToolButton *, nbRefresh + 1> m_buttons{};
};
