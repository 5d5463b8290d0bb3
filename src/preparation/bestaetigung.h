#pragma once
// A question an operation asks the user before it goes on (a warning box with title and text);
// true means go on. The window answers through its prompts, tests with a fixed answer.

#include <QString>

#include <functional>

using Bestaetigung = std::function<bool(const QString &titel, const QString &text)>;
