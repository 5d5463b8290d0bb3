#pragma once
// The sounds of the finish line: start, stop and intermediate, loaded once from the program's
// resources and played through the window's sound seam.

#include <QHash>
#include <QString>

#include <memory>

class SoundPlayer;

class SoundBoard
{
public:
    // Preloads every sound.
    explicit SoundBoard(std::shared_ptr<SoundPlayer> player);

    // "start", "stop" or "intermediate"; returns at once, any other key does nothing.
    void play_sound(const QString &sound) const;

private:
    std::shared_ptr<SoundPlayer> m_player;
    QHash<QString, QString> m_soundfiles;
};
