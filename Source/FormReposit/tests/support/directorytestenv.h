#pragma once

// A service's main form in its tests: created with an access-mode string as the host
// creates it, shown as the host shows it, on a demo server of one engine with the
// operator working in a chosen language and a program folder of the fixture's own.

#include "serviceenv.h"

#include <QtWidgets/QDialog>

template<typename Form>
struct DirectoryEnv : ServiceEnv
{
    // Language: the operator's language, Russian unless a test asks for another.
    // Administrator: the service is one of the administrators' (logins and rights).
    DirectoryEnv(const QString &engine, const char16_t *guid, int language = RussianLanguage, bool administrator = false)
        : ServiceEnv(engine, {.language = language, .ownProgramFolder = true, .administrator = administrator}), m_guid(guid)
    {
    }

    Form *open(const QString &mode)
    {
        form.reset(CreateForm<Form>(mode, u"ICON1", m_guid, &callback));
        form->show();
        return form.get();
    }

    int count(const QString &sql, const QVariantMap &params = {}) { return value(sql, params).toInt(); }

    std::unique_ptr<Form> form;

private:
    const char16_t *m_guid;
};

// The dialog a scripted step got, as the form class the test expects.
template<typename Dialog>
Dialog *dialogAs(QDialog *dialog)
{
    auto *typed = qobject_cast<Dialog *>(dialog);
    if (!typed)
        qWarning("the dialog is not a %s", Dialog::staticMetaObject.className());
    return typed;
}
