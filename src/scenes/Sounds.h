#pragma once
// The game's sound bank: every clip by name with its length. The desktop synthesiser makes each
// clip exactly this long, and the mix counts a voice as busy for as long, so both agree.
#include "platform/audio/Audio.h"

namespace sounds {

/// A bite into a villager or a crate.
inline const mt::AudioClip crunch{"crunch", 1, 0.22f};
/// A building going down.
inline const mt::AudioClip explosion{"explosion", 1, 0.9f};
/// An animal being eaten.
inline const mt::AudioClip death{"death", 1, 0.7f};
/// A button press.
inline const mt::AudioClip click{"click", 0.8f, 0.05f};
/// Each number of the countdown, and its "GO".
inline const mt::AudioClip beep{"beep", 1, 0.16f};
inline const mt::AudioClip go{"go", 1, 0.45f};
/// The player's animal growing a level.
inline const mt::AudioClip levelup{"levelup", 0.9f, 0.55f};
/// Coins paid in.
inline const mt::AudioClip coin{"coin", 0.9f, 0.3f};
/// A short pop and a soft whoosh, for small things that come and go.
inline const mt::AudioClip pop{"pop", 1, 0.12f};
inline const mt::AudioClip whoosh{"whoosh", 1, 0.35f};
/// The match timer reaching zero.
inline const mt::AudioClip timeup{"timeup", 1, 0.8f};
/// The player's animal eaten: the match is over for it.
inline const mt::AudioClip eaten{"eaten", 1, 1.1f};
/// A new best score.
inline const mt::AudioClip best{"best", 1, 0.9f};
/// A new account rank reached.
inline const mt::AudioClip rank{"rank", 1, 1.0f};
/// The soft loop under the menu and the match.
inline const mt::AudioClip music{"music", 1, 9.6f};

/// The whole bank, for whoever makes or checks the clips.
inline const mt::AudioClip* const all[] = {&crunch, &explosion, &death, &click, &beep,
                                           &go,     &levelup,   &coin,  &pop,   &whoosh,
                                           &timeup, &eaten,     &best,  &rank,  &music};

}  // namespace sounds
