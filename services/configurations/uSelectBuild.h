#pragma once

// The modal list of the software releases of an application version that suit every
// terminal model of a configuration, from which the configuration dialog picks one.

#include "uConfigPicker.h"

#include <QtCore/QVariantList>

class TfmSelectBuild : public TConfigPicker
{
    Q_OBJECT
public:
    TfmSelectBuild(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectBuild() override;

    // In: 0 the release chosen so far, 1 the application version, 2 and 3 unused,
    // 4 a terminal (unused), 5 the configuration (0 while it is being created).
    // Out after OK: AppBuildID, AppBuildName, AppBuildDesc, DateLoad.
    QVariantList Record;
    enum RecordIndex { rBuild, rVersion, rTerminal = 4, rConfig = 5 };
    enum ResultIndex { rBuildId = 0, rBuildName, rBuildDesc, rDateLoad };

    QAction *acViewBuildBody = nullptr;
    // The current release's content in the build viewer.
    void acViewBuildBodyExecute();

protected:
    void PrepareList() override;
    QPair<QString, QVariant> StartRecord() const override;
    QString DetailText() const override;
    void TakeResult() override;
    void UpdateActions() override;
};

// Shows the release picker on Record; true and Record replaced by the chosen release
// after OK, false with Record unchanged otherwise. Creation errors pass to the caller.
bool SelectBuildDialog(QVariantList &Record, db::Session *Session, const QString &Schema);
