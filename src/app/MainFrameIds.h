#pragma once

namespace velyra {

// Control and timer identifiers of the main window.
enum MainFrameId {
    ID_PAD_DATA = 6000,
    ID_HOME_PAD = 6001,
    ID_HOME_AED = 6002,
    ID_HOME_EXIT = 6003,
    ID_BACK_PAD_HXU = 6005, // the ZUZ and HXU pages share it
    ID_BACK_AED = 6006,
    ID_BACK_EVENTS = 6008,
    ID_BACK_AED_SETTINGS = 6009,
    ID_BACK_PAD_SETTINGS = 6010,
    ID_BACK_DIAGNOSTICS = 6011,
    ID_BACK_SAVED = 6012,
    ID_AED_DATA = 6013,
    ID_HOME_SAVED = 6014,
    ID_AED_SETTINGS = 6015,
    ID_PAD_SETTINGS = 6016,
    ID_EVENT_LIST = 6017,
    ID_SAVED_VIEW = 6018,
    ID_SAVED_LIST = 6019,
    ID_AED_TIME = 6020,
    ID_PAD_TIME = 6021,
    ID_AED_CONFIG = 6022,
    ID_PAD_CONFIG = 6023,
    ID_PAD_DIAGNOSTICS = 6024,
    ID_TEST_CHOICE = 6025,
    ID_TEST_START = 6026,
    ID_TIMER_ERASE = 6030,
    ID_EVENTS_VIEW = 6031,
    ID_SAVED_EXPORT = 6032,
    ID_SAVED_IMPORT = 6033,
    ID_SAVED_DELETE = 6034,
    ID_EDIT_PASSWORD = 6035,
    ID_EVENTS_ERASE = 6036,
    ID_HOME_HXU = 6043,
    ID_HXU_DATA = 6044,
    ID_HXU_SETTINGS = 6045,
    ID_EVENTS_SAVE_ALL = 6048,
    ID_TIMER_DEVICE_WATCH = 6049, // polls the kernel's device events
};

} // namespace velyra
