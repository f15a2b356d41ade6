#include "QRBy.h"

#include "UnitReport.h"

void TQRByDataSet::Print()
{
    PrintDataSet(DataSet, Caption, Widths);
}
