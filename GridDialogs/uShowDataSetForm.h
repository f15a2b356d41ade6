#pragma once

// A read-only view of any open data set of the caller: grid, navigator, an optional
// description and a report button.

#include <QtWidgets/QDialog>

#include <memory>

class QLabel;
class TPlusDBGridCustom;

namespace db {
class DataSet;
class DataSource;
}

class TShowDataSet : public QDialog
{
    Q_OBJECT
public:
    TShowDataSet(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc, QWidget *AParent = nullptr);
    ~TShowDataSet() override;
    TPlusDBGridCustom *Grid() const { return grdData; }
    bool DescriptionVisible() const;
    // The grid's hint: the description when shown, else the caption.
    QString GridHint() const;
    // The grid report over the data set, titled with the grid's hint.
    void Report();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    db::DataSet *m_dataSet;
    std::unique_ptr<db::DataSource> m_source;
    TPlusDBGridCustom *grdData = nullptr;
    QLabel *lbDesc = nullptr;
};

// The viewer as the exports show it: AShowEmpty shows it for an empty data set too;
// a negative height or width keeps the form's own.
void RunShowDataSet(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc, int AHeight, int AWidth,
                    bool AShowEmpty);
