#include "uDSSelected.h"

#include "dataset.h"
#include "field.h"
#include "uComExceptions.h"
#include "uGIFFrm.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QEventLoop>
#include <QtCore/QLocale>
#include <QtCore/QTimer>

#include <memory>

namespace {

constexpr int PickerWaitRecords = 120;
constexpr int MarkFieldRepaintEvery = 100;
constexpr int LingerMs = 800;
const QString PredCheck = QStringLiteral("PREDCHECK");

bool markOf(const db::Field *field)
{
    if (field->isNull())
        return false;
    switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        return field->asString() == QLatin1String("+");
    case db::FieldType::Boolean:
        return field->asBoolean();
    default:
        return field->asFloat() != 0;
    }
}

void setMark(db::Field *field, bool mark)
{
    switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        field->setValue(mark ? QStringLiteral("+") : QStringLiteral("-"));
        break;
    case db::FieldType::Boolean:
        field->setValue(mark);
        break;
    default:
        field->setValue(mark ? 1 : 0);
        break;
    }
}

struct FilterSituation
{
    bool onMark = false;
    bool showsMarked = false;
    bool showsUnmarked = false;
    bool predCheck = false;
    QString text;
};

FilterSituation filterSituation(const db::DataSet *dataSet, const QString &fieldName)
{
    FilterSituation s;
    if (!dataSet->isFiltered())
        return s;
    s.text = dataSet->filter();
    s.onMark = s.text.contains(fieldName, Qt::CaseInsensitive);
    s.showsMarked = s.onMark && s.text.contains(QLatin1Char('+'));
    s.showsUnmarked = s.onMark && s.text.contains(QLatin1Char('-')) && !s.showsMarked;
    s.predCheck = s.text.contains(PredCheck, Qt::CaseInsensitive);
    return s;
}

bool nothingToDo(const FilterSituation &s, TRSelect action)
{
    if (!s.onMark)
        return false;
    if (action == saMarkAll && s.text.contains(QLatin1Char('+')) && !s.predCheck)
        return true;
    return action == saClearAll && s.text.contains(QLatin1Char('-'));
}

// Keeps the data set's controls disabled for its lifetime.
struct ControlsOff
{
    explicit ControlsOff(db::DataSet *d) : dataSet(d) { dataSet->disableControls(); }
    ~ControlsOff() { dataSet->enableControls(); }
    db::DataSet *dataSet;
};

void markLoop(db::DataSet *dataSet, db::Field *field, TRSelect action, const FilterSituation &s,
              const std::function<void(int)> &progress)
{
    int count = 0;
    dataSet->first();
    while (!dataSet->isEof() && !dataSet->isEmpty()) {
        const db::Bookmark before = dataSet->bookmark();
        const bool mark = action == saMarkAll ? true : action == saClearAll ? false : !markOf(field);
        dataSet->edit();
        setMark(field, mark);
        dataSet->post();
        const bool filtered = s.showsMarked || s.showsUnmarked;
        const bool stays = !filtered || (s.showsMarked && mark) || (s.showsUnmarked && !mark);
        const bool stillHere = dataSet->bookmarkValid(before) && dataSet->compareBookmarks(dataSet->bookmark(), before) == 0;
        if (stays || s.predCheck || stillHere)
            dataSet->next();
        ++count;
        if (progress)
            progress(count);
    }
}

void linger(QWidget *window)
{
    if (!window->isVisible())
        return;
    QEventLoop loop;
    QTimer::singleShot(LingerMs, &loop, &QEventLoop::quit);
    loop.exec();
    window->hide();
}

QString countText(TRSelect action, int count)
{
    return SelectActionText(action) + QStringLiteral("\r\n") + gd::Ru(QStringLiteral("обработано")) + QStringLiteral(": ")
           + QLocale().toString(count);
}

} // namespace

QString SelectActionText(TRSelect AAction)
{
    switch (AAction) {
    case saMarkAll:
        return gd::Ru(QStringLiteral("выделение всех..."));
    case saClearAll:
        return gd::Ru(QStringLiteral("отмена выделения..."));
    default:
        return gd::Ru(QStringLiteral("инвертация выделения..."));
    }
}

void StandardSelect(db::DataSet *ADataSet, const QString &AFieldName, TRSelect AAction, const TMarkRun &ARun)
{
    db::Field *field = ADataSet->findField(AFieldName);
    Assert(field != nullptr, ARun.MissingFieldText + QLatin1Char('"') + AFieldName + QLatin1Char('"'));
    const FilterSituation s = filterSituation(ADataSet, AFieldName);
    if (nothingToDo(s, AAction))
        return;
    std::optional<db::Bookmark> back;
    if (!s.onMark)
        back = ADataSet->bookmark();
    try {
        ControlsOff off(ADataSet);
        markLoop(ADataSet, field, AAction, s, ARun.Progress);
        if (back && ADataSet->bookmarkValid(*back))
            ADataSet->gotoBookmark(*back);
    } catch (const std::exception &e) {
        gd::Fail(ARun.ErrorPrefix + QString::fromUtf8(e.what()));
    }
}

void RunPicker(db::DataSet *ADataSet, TRSelect AAction, bool AShowWait)
{
    gd::TGIFFrm picker;
    picker.setObjectName(QStringLiteral("FrmIndSelected"));
    picker.SetText(SelectActionText(AAction));
    picker.PlaceAt(-1);
    const bool showWindow = AShowWait && ADataSet->recordCount() >= PickerWaitRecords;
    TMarkRun run;
    run.MissingFieldText = QStringLiteral("TFrmIndSelected.OnStandartSelectMethod: ")
                           + gd::Ru(QStringLiteral("при выделении не нашел поля")) + QLatin1Char(' ');
    run.ErrorPrefix = QStringLiteral("StandartSelectMethod: ");
    run.Progress = [&](int count) {
        picker.SetText(countText(AAction, count));
        if (showWindow && !picker.isVisible())
            picker.show();
    };
    StandardSelect(ADataSet, gd::MarkFieldName, AAction, run);
    linger(&picker);
}

void RunPickerWith(db::DataSet *ADataSet, TRSelect AAction, const std::function<void()> &AMark, bool AShowWait)
{
    gd::TGIFFrm picker;
    picker.setObjectName(QStringLiteral("FrmIndSelected"));
    picker.SetText(SelectActionText(AAction) + QStringLiteral("\r\n") + gd::Ru(QStringLiteral("Пожалуйста, подождите"))
                   + QStringLiteral("..."));
    picker.PlaceAt(-1);
    if (AShowWait && ADataSet->recordCount() >= PickerWaitRecords)
        picker.show();
    try {
        ControlsOff off(ADataSet);
        AMark();
    } catch (const std::exception &e) {
        gd::Fail(QStringLiteral("_SelectMethod: ") + QString::fromUtf8(e.what()));
    }
    linger(&picker);
}

void MarkField(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName, bool AShowWait)
{
    std::unique_ptr<gd::TGIFFrm> wait;
    if (AShowWait) {
        wait = std::make_unique<gd::TGIFFrm>();
        wait->SetText(SelectActionText(AAction) + QStringLiteral("\r\n"));
        wait->PlaceAt(-1);
    }
    TMarkRun run;
    run.MissingFieldText = QStringLiteral("RSelect: не нашел поля ");
    run.Progress = [&](int count) {
        if (!wait)
            return;
        wait->SetText(countText(AAction, count));
        if (count % MarkFieldRepaintEvery == 0) {
            wait->show();
            wait->repaint();
        }
    };
    StandardSelect(ADataSet, AFieldName, AAction, run);
    if (wait)
        linger(wait.get());
}
