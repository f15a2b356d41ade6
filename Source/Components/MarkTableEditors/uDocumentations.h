#pragma once

class QWidget;

// Shows the grid's short reference: its own events and properties, by name.
void pShowDoc(QWidget *parent = nullptr);
