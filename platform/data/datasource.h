#pragma once

#include "data_global.h"

#include <functional>
#include <memory>

namespace db {

class DataSet;
class Field;

// Links a data set to the controls that show it. Controls (and detail queries) add a
// link of handlers; the data set calls them on scrolling, data and state changes.
class DATA_EXPORT DataSource
{
public:
    struct Link
    {
        std::function<void()> activeChanged;      // opened or closed
        std::function<void()> recordChanged;      // scrolled or refreshed
        std::function<void(Field *)> dataChanged; // a field (null: the whole record)
        std::function<void()> stateChanged;
    };

    explicit DataSource(DataSet *dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    DataSet *dataSet() const;
    void setDataSet(DataSet *dataSet);
    bool isEnabled() const;
    void setEnabled(bool enabled);

    int addLink(Link link);
    void removeLink(int id);

    void setOnDataChange(std::function<void(DataSource &, Field *)> handler);
    void setOnStateChange(std::function<void(DataSource &)> handler);

    // Called by the data set.
    void notifyActiveChanged();
    void notifyRecordChanged();
    void notifyDataChanged(Field *field);
    void notifyStateChanged();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db
