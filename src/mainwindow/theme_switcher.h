#pragma once
// The window's colour themes: switching between them and keeping the choice in the local
// configuration.

#include <optional>

class KovraConfig;
class Ui_MainWindow;

class ThemeSwitcher
{
public:
    ThemeSwitcher(KovraConfig &config, Ui_MainWindow &form);

    // Switches to theme 0 to 4, or with no id to the next one, stores the choice in the local
    // configuration and repaints labels that carry their own colours.
    void toggle_palette(std::optional<int> theme = std::nullopt);

private:
    KovraConfig &m_config;
    Ui_MainWindow &m_form;
};
