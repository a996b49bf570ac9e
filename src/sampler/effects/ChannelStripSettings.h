#pragma once

// The settings of one channel strip, a part's or the master bus's, named after the part's own
// fields. The delay time and the modulation rate are already converted from the sync division
// when sync is on.
struct ChannelStripSettings
{
    bool reverbEnabled = false;
    int reverbType = 0; // 0 Room, 1 Hall, 2 Cathedral
    float reverbRoomSize = 0.5f;
    float reverbDamping = 0.5f;
    float reverbMix = 0.3f;
    bool reverbDiffuseSharp = false;
    bool reverbBeforeDelay = false;
    bool reverbFreeze = false; // the current freeze state of the part or the master
    bool delayEnabled = false;
    int delayType = 0; // 0 Analog, 1 Digital, 2 Tape
    float delayTimeMs = 300.0f;
    float delayFeedback = 0.35f;
    float delayMix = 0.3f;
    bool chorusEnabled = false;
    int chorusType = 0; // 0 Chorus, 1 Flanger, 2 Vibrato, 3 Tremolo (Bowing)
    float chorusRate = 1.0f; // Hz
    float chorusDepth = 0.25f;
    float chorusMix = 0.3f;
};
