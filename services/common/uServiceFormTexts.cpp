#include "uServiceFormTexts.h"

#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridCustom.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"
#include "uTranslationModule.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QToolBar>

QString TranslateEnText(const QString &Text)
{
    if (Text.isEmpty() || !TranslationModuleExists())
        return Text;
    QString source = Text;
    QString result;
    GetTranslationModule()->TranslateAplEnText(source, result);
    return result.isEmpty() ? Text : result;
}

void TranslateServiceBars(QWidget *Form)
{
    for (QToolBar *bar : Form->findChildren<QToolBar *>()) {
        bar->setWindowTitle(TranslateEnText(bar->windowTitle()));
        for (QAction *action : bar->actions())
            action->setStatusTip(TranslateEnText(action->statusTip()));
    }
}

void SetServiceGridTexts(TPlusDBGridCustom *Grid)
{
    QStringList texts;
    for (const char16_t *text : {u"Отображаемые столбцы...", u"Применить", u"Отмена", u"Выделить все",
                                 u"Снять выделение", u"Обратить выделение",
                                 u"Сортировка может занять продолжительное время. Продолжить?"})
        texts << TranslatedOrSame(QString::fromUtf16(text));
    Grid->SetTransCapt(texts);
    Grid->TitleGrid()->setGridEditorHint(texts.first());
}

void SetupServiceGrid(TPlusDBGridCustom *Grid, QAction *EscAction)
{
    Grid->Search()->setEnable(true);
    Grid->Sort()->setEnable(true);
    Grid->ColumnActions()->setColumnRepresent(true);
    SetServiceGridTexts(Grid);
    if (!EscAction)
        return;
    QPointer<QAction> esc(EscAction);
    Grid->Search()->OnShowIncEditor = [esc](QObject *) {
        if (esc)
            esc->setEnabled(false);
    };
    Grid->Search()->OnHideIncEditor = [esc](QObject *) {
        if (esc)
            esc->setEnabled(true);
    };
}
