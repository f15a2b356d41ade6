#pragma once

// One contact person of a point of sale or legal entity, as the editors keep it until
// they save.

#include <QtCore/QString>

struct TContactRow
{
    int StaffPositionId = 0; // job title; 0 for none
    QString LastName;
    QString FirstName;
    QString ParentName;
    int IsMale = 0; // 1 male, 0 female
    QString Display; // the line the list shows
};
