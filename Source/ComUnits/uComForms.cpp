// Form positions, long dates and button resources of uComFunctions.

#include "uComFunctions.h"

#include "datetime.h"
#include "moduleresources.h"
#include "uKivConstants.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

constexpr int ButtonWidth = 100;

// This module's own resources, read from its file once.
const win::ModuleResources &ownResources()
{
    static const std::unique_ptr<win::ModuleResources> resources = [] {
        auto own = std::make_unique<win::ModuleResources>();
        own->open(GetModuleFilePath());
        return own;
    }();
    return *resources;
}

void setGlyph(QAbstractButton *btn, quint16 bitmapId)
{
    const QByteArray bitmap = ownResources().bitmapFile(win::ResourceId(bitmapId));
    QPixmap glyph;
    if (bitmap.isEmpty() || !glyph.loadFromData(bitmap, "BMP"))
        return;
    btn->setIcon(QIcon(glyph));
    btn->setFixedWidth(ButtonWidth);
}

} // namespace

void _GetNestedRect(const QRect &outer, const QRect &inner, QPoint &point)
{
    point = QPoint(outer.left() + (outer.width() - inner.width()) / 2,
                   outer.top() + (outer.height() - inner.height()) / 2);
}

bool _GetNestedForm(const QWidget *form, const QRect &inner, QPoint &point)
{
    _GetNestedRect(form->frameGeometry(), inner, point);
    if (point.x() < 0 || point.y() < 0)
        return false;
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    return !screen || screen->geometry().contains(QRect(point, inner.size()));
}

QString LongDateLocale(const QDateTime &dt)
{
    return rtl::formatDateTime(u"dddddd", dt);
}

void LoadBtnRes(QAbstractButton *btn, quint16 textId, quint16 bitmapId)
{
    LoadBtnRes(btn, ownResources().string(textId), bitmapId);
}

void LoadBtnRes(QAbstractButton *btn, const QString &caption, quint16 bitmapId)
{
    btn->setText(caption);
    setGlyph(btn, bitmapId);
}
