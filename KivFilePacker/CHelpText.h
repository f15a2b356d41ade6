#pragma once

#include <QtCore/QString>

// The packer's help text: both of its forms, the options and the exported functions.
QString packerHelpText();
