/*
 * Builds two switches, each bound to its setting through a pointer to a ReaderSettings member, and
 * then has them show their values.
 */
#include "BackupSettingsPanel.h"

BackupSettingsPanel::BackupSettingsPanel (TimecodeReaderAudioProcessor& processorToEdit)
{
    returnButton = &addSwitch ("Return to main",
                               "Return: once the left channel's LTC has agreed with the backup for a second, the outputs follow it again. Off, they stay on the backup while it reads",
                               "Return",
                               processorToEdit,
                               &ReaderSettings::returnToMain);

    jumpButton = &addSwitch ("Backup far off",
                             "Jump: a backup more than a frame from where the outputs stand takes over as a jump, with a new MTC full frame. Off, the outputs freewheel and stop (or Jam) as they do without a backup",
                             "Jump",
                             processorToEdit,
                             &ReaderSettings::jumpToFarBackup);
    // Comes after both switches are added, so that the first showing includes them; called from a
    // constructor, it resolves to this class's own override.
    showSettings();
}
