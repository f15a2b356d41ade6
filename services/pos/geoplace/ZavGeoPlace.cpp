/*
 * Offers the addresses of one schema in a modal dialog and hands back the identifier of the chosen
 * one. The exported function has the dialog built and filled, runs it through the dialog service
 * and reads the list's current row afterwards. The identifier travels as user data of each row, so
 * the displayed text plays no part in the result.
 */
#include "ZavGeoPlace.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// List comes back through the reference but belongs to the dialog, so it must not be used after
// the dialog is gone.
QDialog *createPicker(db::Session *Session, const QString &Schema, int LocationId, QListWidget *&List)
{
    auto *dialog = new QDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("frmGeoPlace"));
    // In the operator's language, as the caller's texts are.
    dialog->setWindowTitle(QCoreApplication::translate("ZavGeoPlace", "Адрес"));
    auto *box = new QVBoxLayout(dialog);
    List = new QListWidget(dialog);
    List->setObjectName(QStringLiteral("lbPlaces"));
    box->addWidget(List, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(List, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);

    db::Query places(Session);
    places.setSql(QStringLiteral("SELECT LOCATIONID, LOCATIONNAME FROM &shema.V_GEOPLACE ORDER BY LOCATIONNAME"));
    places.setMacro(QStringLiteral("shema"), Schema);
    places.open();
    // Column 0 is the identifier, column 1 the text. With LocationId 0 a row is preselected only
    // if its identifier is 0.
    for (places.first(); !places.isEof(); places.next()) {
        auto *item = new QListWidgetItem(places.field(1)->value().toString(), List);
        const int id = places.field(0)->value().toInt();
        item->setData(Qt::UserRole, id);
        if (id == LocationId)
            List->setCurrentItem(item);
    }
    return dialog;
}

} // namespace

extern "C" bool GetLocation(db::Session *Session, const QString &Schema, int &LocationId)
{
    QListWidget *list = nullptr;
    std::unique_ptr<QDialog> dialog(createPicker(Session, Schema, LocationId, list));
    // OK with no current row, as in an empty list, counts as a cancel.
    if (win::Dialogs::instance().exec(dialog.get()) != QDialog::Accepted || !list->currentItem())
        return false;
    LocationId = list->currentItem()->data(Qt::UserRole).toInt();
    return true;
}
