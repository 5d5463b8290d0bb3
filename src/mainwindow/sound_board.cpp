/*
 * Resolves three sound keys to resource paths once at construction, has the shared player preload
 * each path, and afterwards plays a sound by looking up its key.
 */
#include "mainwindow/sound_board.h"

#include "core/app_context.h"
#include "ui/shell/soundplayer.h"

SoundBoard::SoundBoard(std::shared_ptr<SoundPlayer> player)
    : m_player(std::move(player)),
      m_soundfiles({
          {QStringLiteral("start"), VelmorAppContext::get_resource(QStringLiteral("sounds/start.wav"))},
          {QStringLiteral("stop"), VelmorAppContext::get_resource(QStringLiteral("sounds/stop.wav"))},
          {QStringLiteral("intermediate"), VelmorAppContext::get_resource(QStringLiteral("sounds/intermediate.wav"))},
      })
{
    for (const QString &path : std::as_const(m_soundfiles))
        m_player->preload(path);
}

void SoundBoard::play_sound(const QString &sound) const
{
    const auto it = m_soundfiles.constFind(sound);
    // An unknown key ends the lookup at cend(), so the player is not called.
    if (it != m_soundfiles.cend())
        m_player->play(it.value());
}
