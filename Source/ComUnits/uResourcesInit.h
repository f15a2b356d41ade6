#pragma once

// Turns the report texts into the user's report language, once per process, right
// after the language data module exists. Without a data module no text changes.
void IniResString();
