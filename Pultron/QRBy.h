#pragma once

// A form's printing of one data set: PrintDataSet with the component's title.

#include <QtCore/QHash>
#include <QtCore/QObject>

namespace db {
class DataSet;
}

class TQRByDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TQRByDataSet(QObject *Owner = nullptr) : QObject(Owner) {}

    void Print();

    db::DataSet *DataSet = nullptr; // borrowed
    QString Caption;
    // Display widths by field name; fields not named take one from their type.
    QHash<QString, int> Widths;
};
