#pragma once
// A key press and release sent to a window as the X server would deliver them from the keyboard,
// returning once the server has handled both.

#include <xcb/xcb.h>

#include <cstdlib>

inline void SendXKeyPress(xcb_connection_t* connection, xcb_window_t target, xcb_keycode_t key, uint16_t state = 0) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = key;
    event.time = XCB_CURRENT_TIME;
    event.root = root;
    event.event = target;
    event.child = XCB_NONE;
    event.state = state;
    event.same_screen = 1;
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&event));
  }
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
