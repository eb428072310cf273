// Every text the program shows: message boxes, error messages, window and control captions,
// menu and action captions, hints and dialog titles and filters. They live here, apart from the
// code, so that they stay byte for byte what the user and the support staff know, and so that a
// text the program shows in two places is written once.
#pragma once

namespace app::text {

// ---- Captions of message boxes

// The caption of the program's own messages and information boxes.
inline constexpr const char* kMessageCaption = "Varnhold QBK";
// The caption of an error box.
inline constexpr const char* kErrorCaption = "Error";

// ---- The start

// The application's title, which a message box without a caption of its own shows.
inline constexpr const char* kApplicationTitle = "Ostrel Quillbook";
inline constexpr const char* kStationRunning =
    "2579 DXRB is running. Please close the 2579 DXRB application before starting this application.";
inline constexpr const char* kStationMarkerFailed = "DXRB Mutex could not be created";
inline constexpr const char* kOwnMarkerFailed = "QBK Mutex could not be created";

// ---- The main window

// The product's name: the main window's caption and the about box's first line.
inline constexpr const char* kProductName = "Ostrel 50 Quillbook";
inline constexpr const char* kSelectDevice = "Select Device";
inline constexpr const char* kFileMenu = "&File";
inline constexpr const char* kHelpMenu = "&Help";
inline constexpr const char* kNewAlbumAction = "&New Photo Album";
inline constexpr const char* kOpenAlbumAction = "&Open Album...";
inline constexpr const char* kOpenAlbumHint = "Open|Opens an existing file";
inline constexpr const char* kSaveAlbumAsAction = "Save Album &As...";
inline constexpr const char* kSaveAlbumAsHint = "Save As|Saves the active file with a new name";
inline constexpr const char* kExitAction = "E&xit";
inline constexpr const char* kExitHint = "Exit|Quits the application";
inline constexpr const char* kAboutAction = "&About...";
inline constexpr const char* kAlbumFilter = "Varnhold Photo Album (*.ZRB)|*.ZRB";
inline constexpr const char* kAlbumOrDownloadFilter =
    "Varnhold Photo Album (*.ZRB)|*.ZRB|2568 Download File (*.HPA)|*.HPA";
inline constexpr const char* kAddPhotoButton = "Add Photo";
inline constexpr const char* kInsertPhotoButton = "Insert Photo";
inline constexpr const char* kDeletePhotoButton = "Delete Photo";
inline constexpr const char* kRenamePhotoButton = "Rename Photo";
inline constexpr const char* kDownloadAlbumButton = "Download Album";
inline constexpr const char* kUploadAlbumButton = "Upload Album";
// The caption of a card's picture field.
inline constexpr const char* kPictureField = "Picture";
inline constexpr const char* kSelectBitmapTitle = "Select Bitmap";

// ---- The about box

inline constexpr const char* kAboutCaption = "About";
inline constexpr const char* kAboutVersion = "V1.0";
inline constexpr const char* kOkButton = "OK";
inline constexpr const char* kAboutComments =
    "Picture processing: 32-bit bitmap and resampling library,\n"
    "used under the licence of its copyright holders.";
// Each version string of a program without a version block.
inline constexpr const char* kUpdatedAtRunTime = "Updated at run-time";

// ---- Album files and the device payload

inline constexpr const char* kIncompatibleAlbum = "This file is not compatible to your selected device";
inline constexpr const char* kTooManyPictures = "Too many pictures!! Please reduce the amount of pictures.";
// A count or length beyond what its field holds, as the class library words it.
inline constexpr const char* kRangeCheckError = "Range check error";
// The start of every refusal of a damaged album file; what is wrong follows after a colon.
inline constexpr const char* kAlbumFileNotValid = "Album file is not valid";

// ---- The device link and the transfer commands

// A close that failed without a text of its own.
inline constexpr const char* kCloseFailed = "The CAN interface library could not be closed.";
// Any other call that failed without a text of its own.
inline constexpr const char* kLibraryFailed = "The CAN interface library failed.";
inline constexpr const char* kE0000 = "E0000: Communication Software not ready";
inline constexpr const char* kE0000Where = " (getDeviceIDs)";
inline constexpr const char* kE0001 =
    "E0001: System could not be set into idle mode. Power cycle system and try again!";
inline constexpr const char* kE0002 = "E0002: Enabling device software update failed";
inline constexpr const char* kE0003 = "E0003: Device software update failed";
inline constexpr const char* kE0004 = "E0004: Timeout reading device profile";
inline constexpr const char* kE0005 = "E0005: Getting own device ID failed";
inline constexpr const char* kE0011 = "E0011: DLL not found: ";
inline constexpr const char* kW0018 = "W0018: Timeout reading device hardware version";
inline constexpr const char* kW0019 = "W0019: Timeout reading device software version";
inline constexpr const char* kW0021 = "W0021: Timeout reading device profile version";
inline constexpr const char* kE0023 = "E0023: Initialization of communication interface failed";
inline constexpr const char* kE0068 = "E0068: Error reading data section of device";
inline constexpr const char* kSectionCountError = "Error reading data section count.";
inline constexpr const char* kChannelConflict =
    "A 2568 Handheld Programmer or another 2579 DXRB is already connected to the system!\r"
    "Please disconnect the other programming device before reconnecting.";
// A bound library lacking one of the functions the link needs.
inline constexpr const char* kMissingExport = "E0011: DLL function not found: ";

inline constexpr const char* kStillIdle = "System is still in idle mode. Please power cycle the system.";
inline constexpr const char* kNotFoundTail =
    " not found or connected device HW version not supported!\r\nPlease contact your dealer.";
inline constexpr const char* kOpenFailed =
    "Failed to open a CAN USB driver, or DLL not found, or no controller connected!\r\n";
inline constexpr const char* kDownloadFinished = "Download finished. Please power cycle the system.";
// The caption of a card read back from the device, before its number.
inline constexpr const char* kPictureCaption = "Picture ";
// A device section whose sizes or offsets point past the bytes it holds.
inline constexpr const char* kMalformedSection = "E0068: Error reading data section of device (malformed section)";
inline constexpr const char* kMissingSection = "E0068: Error reading data section of device (no album section)";

}  // namespace app::text
