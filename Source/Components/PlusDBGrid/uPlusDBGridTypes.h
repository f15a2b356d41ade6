#pragma once

// Types shared by the data grid and its settings objects: shortcuts in the
// 16-bit form that form descriptions store, font styles, grid options, draw
// states and the event signatures of the grid family.

#include "marktablecore_global.h"

#include <QtCore/QFlags>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

class QFont;
class QPainter;
class QKeyEvent;
class QObject;

namespace db {
class Field;
}

class TPlusDBGridCustom;
class TPlusDBColumn;

// A shortcut: the virtual key in the low byte, plus scShift, scCtrl, scAlt.
using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// Virtual keys the grid reacts to.
namespace vk {
constexpr quint16 Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
constexpr quint16 Prior = 33, Next = 34, End = 35, Home = 36;
constexpr quint16 Left = 37, Up = 38, Right = 39, Down = 40;
constexpr quint16 Insert = 45, Delete = 46, F2 = 113;
constexpr quint16 Multiply = 106, Add = 107, Subtract = 109;
constexpr quint16 OemComma = 188, OemPeriod = 190;
}

// Ctrl, Shift and Alt only; the keypad flag is part of the virtual key.
using TShiftState = Qt::KeyboardModifiers;

enum class FontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

enum class GridDrawFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, GridDrawFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// The grid's options and what a double click on it opens in the form designer, registered
// with the meta-object system so that form descriptions store them by name.
namespace PlusDBGridEnums {
Q_NAMESPACE_EXPORT(MARKTABLECORE_EXPORT)
enum class DBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000
};
Q_DECLARE_FLAGS(TDBGridOptions, DBGridOption)
Q_FLAG_NS(TDBGridOptions)
enum class TDefaultEditor {
    deColumnsEditor,
    deConfigProps,
    deDocumentations,
    deMarkEditor,
    deSearchEditor,
    deSortEditor,
    deSelectEditor,
    deColumnActionsEditor,
    deTitleGridEditor
};
Q_ENUM_NS(TDefaultEditor)
} // namespace PlusDBGridEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(PlusDBGridEnums::TDBGridOptions)
using PlusDBGridEnums::DBGridOption;
using PlusDBGridEnums::TDBGridOptions;
using PlusDBGridEnums::TDefaultEditor;

MARKTABLECORE_EXPORT TShortCut ShortCut(quint16 key, TShiftState shift);
MARKTABLECORE_EXPORT bool shortCutMatches(TShortCut shortCut, quint16 key, TShiftState shift);
// "Ctrl+Shift+V" and so on.
MARKTABLECORE_EXPORT QString ShortCutToText(TShortCut shortCut);
// The virtual key of a Qt key event (0 when it has none) and its shift state.
MARKTABLECORE_EXPORT quint16 virtualKeyOf(const QKeyEvent *event);
MARKTABLECORE_EXPORT TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers);
MARKTABLECORE_EXPORT QFont applyFontStyles(const QFont &font, TFontStyles styles);

// Events. Sender is the grid unless a comment says otherwise.
using TNotifyEvent = std::function<void(QObject *sender)>;
using TKeyEvent = std::function<void(QObject *sender, quint16 &key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(QObject *sender, QChar &key)>;
// The cell's canvas at the time of the call: painter, font, text colour, brush.
struct TGridCanvas
{
    QPainter *painter = nullptr;
    QFont *font = nullptr;
    QColor *fontColor = nullptr;
    QColor *brush = nullptr;
};
using TDrawColumnCellEvent = std::function<void(QObject *sender, TGridCanvas &canvas, const QRect &rect,
                                                int dataCol, TPlusDBColumn *column, TGridDrawState state)>;
using TGetCellParamsEvent = std::function<void(QObject *sender, db::Field *field, QFont &font,
                                               QColor &fontColor, QColor &background, bool highlight)>;
using TGetCellPropsEvent = std::function<void(QObject *sender, db::Field *field, QFont &font,
                                              QColor &fontColor, QColor &background)>;
using TDBEditShowEvent = std::function<void(QObject *sender, db::Field *field, bool &allowEdit)>;
using TCheckTitleBtnEvent = std::function<void(QObject *sender, int aCol, db::Field *field, bool &enabled)>;
using TTitleClickAskEvent = std::function<void(QObject *sender, int aCol, db::Field *field, bool &aInternalEvent)>;
using TTitleClickEvent = std::function<void(QObject *sender, int aCol, db::Field *field)>;
using TGridEditorClickEvent = std::function<void(QObject *sender, bool &aShow)>;
using TGridEditorDrawEvent = std::function<void(QObject *sender, QColor &aColor)>;
using TGridEditorDrawIconEvent = std::function<void(QObject *sender, bool &aCanDraw)>;
using TTPlusDBCanMarkEvent = std::function<void(QObject *sender, bool &canMark)>;
using TSortColumnEvent = std::function<void(QObject *sender, int &aCol, db::Field *&aField, bool &canSort)>;
using TIncSearchEvent = std::function<void(QObject *sender, db::Field *field, const QString &text,
                                           bool &moveCaretBack)>;
using TBeforePaintSelectEvent = std::function<void(QObject *sender, int aCol, int aRow, QColor &aColor,
                                                   QColor &aTextColor, TFontStyles &aTextStyle, bool &aPaint)>;
using TBeforePaintFocusREvent = std::function<void(QObject *sender, int aCol, int aRow, const QColor &aCellColor,
                                                   QColor &aColor, bool &aPaint)>;
using TViewColumnsEvent = std::function<void(QObject *sender, bool &canView)>;
using TChangeViewStateColEvent = std::function<void(QObject *sender, TPlusDBColumn *aCol, bool &canView)>;
using TViewAllFldsEvent = std::function<void(QObject *sender, bool &canView)>;
using TViewEachFldEvent = std::function<void(QObject *sender, db::Field *aField, bool &canView)>;
using TResizeColumnsEvent = std::function<void(QObject *sender, bool &canResize)>;
using TResizeEachColEvent = std::function<void(QObject *sender, TPlusDBColumn *aColumn, bool aDown, bool aBigStep,
                                               int &aShift)>;
using TMouseWheelEvent = std::function<void(QObject *sender, TShiftState shift, const QPoint &mousePos,
                                            bool &handled)>;
// Deletes the data set's current record on the form's terms (the grid deletes nothing itself).
using TDeleteRecordEvent = std::function<void(QObject *sender)>;
