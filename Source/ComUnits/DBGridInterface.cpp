#include "DBGridInterface.h"

#include "uComFunctions.h"

#include <QtWidgets/QWidget>

int ColumnMinVariableWidth = 20;

TGridInterfaced::TGridInterfaced(QWidget *)
{
}

TGridInterfaced::~TGridInterfaced() = default;

TDBIntList::TDBIntList() = default;

TDBIntList::~TDBIntList() = default;

int TDBIntList::Add(TGridInterfaced *obj)
{
    m_items.emplace_back(obj);
    return Count() - 1;
}

IDBGrid *TDBIntList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(Index));
    auto *grid = qobject_cast<IDBGrid *>(m_items[std::size_t(Index)].get());
    if (!grid)
        throw Exception(QStringLiteral("TDBIntList.GetItem(%1): IDBGrid interface is not obtained").arg(Index));
    return grid;
}

IDBGrid *TDBIntList::GetInterfaceByHandle(QWidget *Control) const
{
    if (!Control)
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        IDBGrid *grid = GetItem(i);
        if (grid->GetGrid() == Control)
            return grid;
    }
    return nullptr;
}

QString TDBIntList::GetGridList() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        QWidget *grid = GetItem(i)->GetGrid();
        // The widget's identity stands for its window handle.
        text += QStringLiteral("\rName=") + (grid ? grid->objectName() : QString())
                + QStringLiteral("  Handle=") + QString::number(quintptr(grid));
    }
    return text;
}

void TDBIntList::ShowGridList() const
{
    ShowText(GetGridList(), QStringLiteral("Interfaced list of grids"), mtInformation);
}
