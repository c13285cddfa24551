#pragma once
// The game's sound bank: every clip by name with its length. The desktop synthesiser makes each
// clip exactly this long, and the mix counts a voice as busy for as long, so both agree.
#include "platform/audio/Audio.h"

namespace sounds {

/// Bites, one family per kind of meal, three takes each a little apart in pitch and grain, so a
/// run of bites never sounds like one clip again and again.
inline const mt::AudioClip biteVillager[3] = {
    {"bite-villager-1", 0.8f, 0.2f}, {"bite-villager-2", 0.8f, 0.2f}, {"bite-villager-3", 0.8f, 0.2f}};
inline const mt::AudioClip bitePickup[3] = {
    {"bite-pickup-1", 0.85f, 0.18f}, {"bite-pickup-2", 0.85f, 0.18f}, {"bite-pickup-3", 0.85f, 0.18f}};
inline const mt::AudioClip biteBuilding[3] = {
    {"bite-building-1", 0.9f, 0.32f}, {"bite-building-2", 0.9f, 0.32f}, {"bite-building-3", 0.9f, 0.32f}};
inline const mt::AudioClip biteAnimal[3] = {
    {"bite-animal-1", 1, 0.24f}, {"bite-animal-2", 1, 0.24f}, {"bite-animal-3", 1, 0.24f}};
/// A building coming down: a crack, then rubble and a long rumble.
inline const mt::AudioClip collapse{"collapse", 1, 1.4f};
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
/// The music: a calm track under the menu (64 s before it repeats), a livelier one under the
/// match (68.6 s: 32 bars at 112 beats a minute), and the match's last 30 s, the same tune with
/// a rising layer over it (14 bars).
inline const mt::AudioClip musicMenu{"music-menu", 1, 64.f};
inline const mt::AudioClip musicMatch{"music-match", 1, 480.f / 7.f};
inline const mt::AudioClip musicFinale{"music-finale", 1, 30.f};

/// The whole bank, for whoever makes or checks the clips.
inline const mt::AudioClip* const all[] = {&biteVillager[0],
                                           &biteVillager[1],
                                           &biteVillager[2],
                                           &bitePickup[0],
                                           &bitePickup[1],
                                           &bitePickup[2],
                                           &biteBuilding[0],
                                           &biteBuilding[1],
                                           &biteBuilding[2],
                                           &biteAnimal[0],
                                           &biteAnimal[1],
                                           &biteAnimal[2],
                                           &collapse,
                                           &death,
                                           &click,
                                           &beep,
                                           &go,
                                           &levelup,
                                           &coin,
                                           &pop,
                                           &whoosh,
                                           &timeup,
                                           &eaten,
                                           &best,
                                           &rank,
                                           &musicMenu,
                                           &musicMatch,
                                           &musicFinale};

}  // namespace sounds
