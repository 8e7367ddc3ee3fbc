#pragma once
// The front end's menus: the frame's main menu and the command window's menu.
namespace frontend {

void RegisterFrontendResources();

}  // namespace frontend
