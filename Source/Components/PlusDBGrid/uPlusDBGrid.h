#pragma once

#include "uPlusDBGridCustom.h"

// The grid that forms place: the behaviour of TPlusDBGridCustom, with nothing added.
class MARKTABLECORE_EXPORT TPlusDBGrid : public TPlusDBGridCustom
{
    Q_OBJECT

public:
    explicit TPlusDBGrid(QWidget *parent = nullptr) : TPlusDBGridCustom(parent) {}
};
