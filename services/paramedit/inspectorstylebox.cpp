/*
 * Builds a captioned combo box that starts on the inspector's current paint style and hands each
 * later choice to it.
 */
#include "inspectorstylebox.h"

#include "inspector.h"
#include "uTranslationModule.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

InspectorStyleBox::InspectorStyleBox(Inspector *inspector, QWidget *parent)
    : QWidget(parent), m_combo(new QComboBox(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    auto *label = new QLabel(TranslatedOrSame(QStringLiteral("Способ визуализации:")), this);
    label->setObjectName(QStringLiteral("lbInspStyle"));
    row->addWidget(label);
    row->addWidget(m_combo);
    m_combo->setObjectName(QStringLiteral("dxbarInspStyle"));
    // The order must follow InspectorPaintStyle, because the index is cast to it: "4 - NET" has
    // index 3, which is Net.
    for (const char16_t *item : {u"1 - Стандартный", u"2 - Простой", u"3 - Расширенный", u"4 - NET", u"5 - Категории"})
        m_combo->addItem(TranslatedOrSame(QString::fromUtf16(item)));
    m_combo->setCurrentIndex(int(inspector->paintStyle()));
    // Connected after filling and preselecting, so neither calls setPaintStyle(). With the
    // inspector as context, the connection ends when it is destroyed.
    connect(m_combo, &QComboBox::currentIndexChanged, inspector, [inspector](int index) {
        if (index >= 0)
            inspector->setPaintStyle(InspectorPaintStyle(index));
    });
}
