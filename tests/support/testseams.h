#pragma once
// The seams of a main window under test: scripted prompts, no sound, a screen 1920 px wide,
// timers that never start, a fixed clock (3 February 2026, 14:05:06) and a desktop that takes
// every link. A test replaces the fields it wants to watch.

#include "support/scriptedprompts.h"
#include "ui/shell/windowseams.h"

#include <memory>

class SilentSound : public SoundPlayer
{
public:
    void preload(const QString &) override {}
    void play(const QString &) override {}
};

WindowSeams test_seams(std::shared_ptr<ScriptedPrompts> prompts);
