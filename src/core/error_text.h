#pragma once

#include <QString>

#include <exception>

// The text of an error for logs and boxes: `message` of the program's errors, what() of other
// standard errors, "Unbekannter Fehler" for anything else.
QString exception_text(std::exception_ptr error);
