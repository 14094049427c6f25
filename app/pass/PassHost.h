// What a pass needs of the program that runs it. The pass does its work on
// the program's one thread and hands control back only through these.
#pragma once
#include <windows.h>
#include <string>

class TActivity;

class TPassHost {
public:
    // False once the program or the session is ending: a pass stops where it is.
    virtual bool PassMayGoOn() const = 0;
    // Lets the messages that wait through, so that the icon, its menu and the
    // windows answer during a long pass.
    virtual void LetMessagesThrough() = 0;
    // Called between two steps: no converter call runs any more, so whatever
    // was held back for one may go.
    virtual void ConverterCallsEnded() = 0;
    // What the program did, for the user to read.
    virtual TActivity& PassActivity() = 0;
    // The folder the style sheets lie in, as the settings give it; empty when
    // none is known.
    virtual std::string StyleSheetFolder() const = 0;
    // The window that report generators are started for.
    virtual HWND LaunchWindow() const = 0;

protected:
    ~TPassHost() = default;
};
