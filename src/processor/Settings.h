#pragma once

#include "../core/Timecode.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** How a setting goes into the stored state: always, or only when it differs from its
    default, so that a new instance still writes the same block as the first versions did.
*/
enum class Stored
{
    always,
    unlessDefault
};

/** One entry of the settings list: its key in the stored state (letter case and all, as
    stored projects hold it), how it is stored, and its value as stored text.

    Settings are written by the window on the message thread and by a restored state on
    whichever thread the host restores it; each write is one whole value, so that a reader
    sees the old value or the new one, and the later write wins, as the later action of the
    user would.
*/
class Setting
{
public:
    Setting (const char* keyInState, Stored howStored) noexcept
        : key (keyInState), stored (howStored) {}

    virtual ~Setting() = default;

    const char* const key;
    const Stored stored;

    /** The value as the stored state holds it. [any thread but the audio and clock threads] */
    virtual juce::String storedText() const = 0;

    /** Takes the stored text by the setting's rule; a missing key reads as empty text.
        [any thread but the audio and clock threads]
    */
    virtual void restore (const juce::String& text) = 0;

    /** [any thread but the audio and clock threads] */
    virtual bool isDefault() const = 0;

    JUCE_DECLARE_NON_COPYABLE (Setting)
};

/** A setting held in one atomic, for the audio and clock threads to read: a switch or a
    number, stored as a whole number unless a rule for its text is given.
*/
template <typename ValueType>
class AtomicSetting final : public Setting
{
public:
    using Value = ValueType;
    using ReadRule = Value (*) (const juce::String&);
    using WriteRule = juce::String (*) (Value);

    AtomicSetting (const char* keyInState, Value defaultValueToUse, ReadRule readRule, Stored howStored = Stored::always, WriteRule writeRule = &wholeNumber) noexcept
        : Setting (keyInState, howStored), value (defaultValueToUse), defaultValue (defaultValueToUse), read (readRule), write (writeRule) {}

    /** [any thread] */
    Value get() const noexcept { return value.load(); }

    /** [any thread but the audio and clock threads; offsetval also the audio thread] */
    void set (Value newValue) noexcept { value = newValue; }

    /** Replaces the value only where it still is `expected`: a change that must not undo
        one made meanwhile on another thread. [any thread]
    */
    bool replace (Value expected, Value newValue) noexcept { return value.compare_exchange_strong (expected, newValue); }

    juce::String storedText() const override { return write (get()); }
    void restore (const juce::String& text) override { set (read (text)); }
    bool isDefault() const override { return get() == defaultValue; }

private:
    static juce::String wholeNumber (Value number) { return juce::String ((int) number); }

    std::atomic<Value> value;
    const Value defaultValue;
    const ReadRule read;
    const WriteRule write;

    static_assert (std::atomic<Value>::is_always_lock_free);
};

/** A setting that neither the audio nor the clock thread reads: text, or a time. It is
    copied whole under a lock held only for the copy, so that the window reads a whole value
    while a restore on another thread replaces it.
*/
template <typename ValueType>
class LockedSetting final : public Setting
{
public:
    using Value = ValueType;
    using ReadRule = Value (*) (const juce::String&);
    using WriteRule = juce::String (*) (const Value&);

    LockedSetting (const char* keyInState, Value defaultValueToUse, ReadRule readRule, WriteRule writeRule, Stored howStored = Stored::always)
        : Setting (keyInState, howStored), value (defaultValueToUse), defaultValue (defaultValueToUse), read (readRule), write (writeRule) {}

    /** [any thread but the audio and clock threads] */
    Value get() const
    {
        const juce::SpinLock::ScopedLockType locked (lock);
        return value;
    }

    /** [any thread but the audio and clock threads] */
    void set (const Value& newValue)
    {
        // The old value is swapped out and released after the lock, never under it.
        auto old = newValue;

        {
            const juce::SpinLock::ScopedLockType locked (lock);
            std::swap (old, value);
        }
    }

    juce::String storedText() const override { return write (get()); }
    void restore (const juce::String& text) override { set (read (text)); }
    bool isDefault() const override { return get() == defaultValue; }

private:
    juce::SpinLock lock;
    Value value;
    const Value defaultValue;
    const ReadRule read;
    const WriteRule write;
};

/** Every setting of the plug-in, each one entry: its key, default, stored form and rule
    for stored text are given here and nowhere else. all() lists them in the order of the
    stored state: the fourteen of the first versions, then those added since. Adding a
    setting is one entry here, one in all(), and its control in the window.
*/
class Settings final
{
public:
    Settings();

    AtomicSetting<bool> ltcenabled;
    AtomicSetting<bool> midienabled;
    AtomicSetting<bool> mmcenabled;
    AtomicSetting<bool> artnetenabled;
    LockedSetting<juce::String> midistring; ///< the MIDI destination's name
    AtomicSetting<bool> offsetenabled;

    /** The offset in milliseconds. Written by the window and by the MIDI control notes on
        the audio thread: a note replaces only the value it counted from, so that it never
        undoes an offset typed meanwhile.
    */
    AtomicSetting<int> offsetval;

    AtomicSetting<int> offsetmsf;
    AtomicSetting<int> fps; ///< the rate chosen, an index that a stored project may hold outside 0..5
    LockedSetting<juce::String> ip; ///< the Art-Net address as typed
    AtomicSetting<juce::uint8> streamId;
    AtomicSetting<bool> fps2997; ///< the drop-frame flag of the rate chosen
    AtomicSetting<int> clockMode; ///< the unit of the display's last field
    AtomicSetting<int> midiControlStartVal; ///< the control octave, 0 for none

    /** MTC and Art-Net go out as if the host position were this many milliseconds earlier
        (-1000..1000), so that they leave with the audio the host plays this much later.
    */
    AtomicSetting<int> mtcArtnetDelayMs;

    /** The project's frame rate and start time, as the host reports them, are followed. */
    AtomicSetting<bool> followProject;

    /** While the transport stands, the outputs carry the frame at its position. */
    AtomicSetting<bool> still;

    LockedSetting<mirelka::Timecode> testStart; ///< where a test run starts
    LockedSetting<juce::String> userBits; ///< as the window shows it; empty for none

    AtomicSetting<double> ltcLevel; ///< dBFS, in tenths of a dB
    AtomicSetting<int> ltcChannel; ///< a mirelka::LtcChannel
    AtomicSetting<bool> smpteRiseTime; ///< LTC's edges rise as SMPTE asks, not as a square wave's

    /** The list, in the order of the stored state. */
    std::array<Setting*, 22> all() noexcept;
    std::array<const Setting*, 22> all() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};
