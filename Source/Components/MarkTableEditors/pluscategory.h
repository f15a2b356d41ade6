#pragma once

class QDesignerFormEditorInterface;
class QWidget;

// Puts the grid's settings objects (TitleGrid, Mark, Keys, Search, Sort, ColumnActions,
// Select) in the property group "PLUS" of the designer's property editor. Properties
// the grid does not publish are left alone (Keys holds only events).
void putInPlusCategory(QDesignerFormEditorInterface *core, QWidget *grid);
