<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CLogRetrievalThread</name>
    <message>
        <source>Retrieving </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMcLogSource</name>
    <message>
        <source>Mobile device log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CProgressDialog</name>
    <message>
        <source>Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSyncoraDevice</name>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CTwinDialog</name>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CTwinTitleBar</name>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALT+F4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWizardDialog</name>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Mobile device not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please connect your mobile device for Trovane Diagnova to gather information about the setup.&lt;br /&gt;&lt;br /&gt;In case there is more than one device connected, please select the one whose status information you would like to retrieve.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log file contains errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please re-run the Diagnova application on your mobile device and refresh the information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not retrieve the log file from the mobile device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the Diagnova application on your mobile device. Reinstall the application on your device from the File menu if needed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log retrieval aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try to refresh the information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updex log not present</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updex has not been run on this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
