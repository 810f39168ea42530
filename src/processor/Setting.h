#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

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
        : key (keyInState)
        , stored (howStored)
    {
    }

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
        : Setting (keyInState, howStored)
        , value (defaultValueToUse)
        , defaultValue (defaultValueToUse)
        , read (readRule)
        , write (writeRule)
    {
    }

    /** [any thread] */
    Value get() const noexcept { return value.load(); }

    /** [any thread but the audio and clock threads] */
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
    while a restore on another thread replaces it. The lock is a mutex, which a real-time
    test counts: a real-time thread that read such a setting would show there.
*/
template <typename ValueType>
class LockedSetting final : public Setting
{
public:
    using Value = ValueType;
    using ReadRule = Value (*) (const juce::String&);
    using WriteRule = juce::String (*) (const Value&);

    LockedSetting (const char* keyInState, Value defaultValueToUse, ReadRule readRule, WriteRule writeRule, Stored howStored = Stored::always)
        : Setting (keyInState, howStored)
        , value (defaultValueToUse)
        , defaultValue (defaultValueToUse)
        , read (readRule)
        , write (writeRule)
    {
    }

    /** [any thread but the audio and clock threads] */
    Value get() const
    {
        const std::scoped_lock locked (lock);
        return value;
    }

    /** [any thread but the audio and clock threads] */
    void set (const Value& newValue)
    {
        // The old value is swapped out and released after the lock, never under it.
        auto old = newValue;

        {
            const std::scoped_lock locked (lock);
            std::swap (old, value);
        }
    }

    juce::String storedText() const override { return write (get()); }
    void restore (const juce::String& text) override { set (read (text)); }
    bool isDefault() const override { return get() == defaultValue; }

private:
    mutable std::mutex lock;
    Value value;
    const Value defaultValue;
    const ReadRule read;
    const WriteRule write;
};
