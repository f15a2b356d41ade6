#include "colorbox.h"

#include "dialogs.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtWidgets/QColorDialog>

namespace {

struct NamedColor
{
    const char *name;
    QRgb rgb;
};

// The class library's standard sixteen and its four extended colours.
constexpr NamedColor kFixedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080}, {"clPurple", 0x800080}, {"clTeal", 0x008080}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000}, {"clLime", 0x00FF00}, {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0}, {"clMedGray", 0xA4A0A0},
};

struct SystemColor
{
    const char *name;
    QPalette::ColorRole role;
};

// System colours, taken from the application's palette when chosen.
constexpr SystemColor kSystemColors[] = {
    {"clBtnFace", QPalette::Button},         {"clBtnText", QPalette::ButtonText},
    {"clBtnHighlight", QPalette::Light},     {"clBtnShadow", QPalette::Dark},
    {"clWindow", QPalette::Base},            {"clWindowText", QPalette::Text},
    {"clHighlight", QPalette::Highlight},    {"clHighlightText", QPalette::HighlightedText},
    {"clInfoBk", QPalette::ToolTipBase},     {"clInfoText", QPalette::ToolTipText},
    {"clGrayText", QPalette::PlaceholderText},
};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

ColorBox::ColorBox(const QColor &defaultColor, QWidget *parent) : QComboBox(parent), m_default(defaultColor)
{
    for (const NamedColor &c : kFixedColors)
        addItem(swatch(QColor(c.rgb)), QLatin1String(c.name), QColor(c.rgb));
    const QPalette palette = QGuiApplication::palette();
    for (const SystemColor &c : kSystemColors) {
        const QColor color = palette.color(QPalette::Active, c.role);
        addItem(swatch(color), QLatin1String(c.name), color);
    }
    addItem(swatch(Qt::transparent), QStringLiteral("clNone"), QColor(Qt::transparent));
    addItem(swatch(m_default), QStringLiteral("clDefault"), m_default);
    addItem(QStringLiteral("Custom..."));
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == customIndex())
            chooseCustom();
        m_lastIndex = currentIndex();
    });
}

QColor ColorBox::color() const
{
    return currentIndex() == customIndex() ? m_custom : currentData().value<QColor>();
}

void ColorBox::setColor(const QColor &color)
{
    // The first entry of that colour, so a named colour shows its name rather than "clDefault".
    for (int i = 0; i < customIndex(); ++i) {
        if (itemData(i).value<QColor>() == color) {
            setCurrentIndex(i);
            m_lastIndex = i;
            return;
        }
    }
    m_custom = color;
    setItemText(customIndex(), color.name(QColor::HexArgb));
    setItemIcon(customIndex(), swatch(color));
    setCurrentIndex(customIndex());
    m_lastIndex = customIndex();
}

void ColorBox::chooseCustom()
{
    QColorDialog dialog(color().isValid() ? color() : m_custom, this);
    if (win::Dialogs::instance().exec(&dialog) == QDialog::Accepted)
        setColor(dialog.selectedColor());
    else
        setCurrentIndex(m_lastIndex);
}
