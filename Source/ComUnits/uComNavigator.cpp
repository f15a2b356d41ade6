// The data navigator's hints and glyphs of uComFunctions.

#include "uComFunctions.h"

#include "uComLanguages.h"
#include "uComResources.h"
#include "uZavResLib.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

#include <array>

namespace {

constexpr std::array<int, 10> GlyphIds = {101, 102, 103, 104, 106, 108, 107, 109, 110, 105};

} // namespace

void SetDBNavigatorHints(const TNavigatorButtons &navigator)
{
    const std::array<const QString *, 10> hints = {&rstr_to_FirstRec, &rstr_to_PriorRec, &rstr_to_NextRec,
                                                    &rstr_to_LastRec,  &rstr_to_Add,      &rstr_to_Delete,
                                                    &rstr_to_Edit,     &rstr_to_Save,     &rstr_to_Cancel,
                                                    &rstr_to_RefreshData};
    for (qsizetype i = 0; i < navigator.size() && i < qsizetype(hints.size()); ++i) {
        QString hint = *hints.at(std::size_t(i));
        if (QAbstractButton *button = navigator.at(i))
            button->setToolTip(TranslateAplText(hint));
    }
}

void ReplaceNavigatorImages(const TNavigatorButtons &navigator)
{
    if (!HZavResInst())
        return;
    for (qsizetype i = 0; i < navigator.size() && i < qsizetype(GlyphIds.size()); ++i) {
        const QPixmap glyph = ZavResBitmap(GlyphIds.at(std::size_t(i)));
        if (QAbstractButton *button = navigator.at(i); button && !glyph.isNull())
            button->setIcon(MaskedGlyph(glyph, 2));
    }
}
