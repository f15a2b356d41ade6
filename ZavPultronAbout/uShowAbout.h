#pragma once

class QWidget;

// Opens the about box as both exports do: with the language and message choice set,
// a missing Data folder gives a warning and no window.
void ShowAbout(int LangId, bool OwnMessages, QWidget *parent = nullptr);
