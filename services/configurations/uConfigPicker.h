#pragma once

// The pickers of the configurations service: the services' list picker whose list
// opens when the dialog is shown, from the caller's inputs, on the record it names.

#include "uListPicker.h"

class TConfigPicker : public TListPicker
{
    Q_OBJECT
public:
    TConfigPicker(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TConfigPicker() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    // Sets the list's text and parameters from the caller's inputs; the list opens after.
    // A derived picker sets a text in its constructor too, so that the form binds its schema.
    virtual void PrepareList() = 0;
    // The record to position on after opening, as (field, value); an empty field: none.
    virtual QPair<QString, QVariant> StartRecord() const = 0;
};
