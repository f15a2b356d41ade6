#pragma once

// The legend under a list: the pictures the list draws for its marks, each followed by
// what it means, in one row.

class QBoxLayout;
class QLabel;
class QPixmap;
class QString;

// Adds Picture and its Text to Row; returns the text's label.
QLabel *AddLegendPicture(QBoxLayout *Row, const QPixmap &Picture, const QString &Text);
