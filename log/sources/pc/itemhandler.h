#pragma once

class CLogItem;

/** Gathers one fact of the PC log: returns a new node (an item, or a section with items) that
 *  the caller takes over, or null when it has nothing to add. */
using ItemHandler = CLogItem* (*)();
