<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AppIdentity</name>
    <message>
        <source>the settings file %1 (or its lock file) is not a regular file of at most 1 MiB; this run keeps its settings in %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAboutDialog</name>
    <message>
        <source>About </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gathers the status of your PC and your phone for the support staff.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CCommandLine</name>
    <message>
        <source>FILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --report: the phone whose log to gather, by serial number. Without it, the only connected phone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report was written; the window was closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trovane Syncora (the connectivity middleware) is missing; a report is written all the same, with the phone&apos;s log saying no phone is connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the first-time-run wizard was not completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--device names no connected phone, or several phones are connected and none was named; the report is written without the phone&apos;s log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report could not be written; nothing changed under FILE&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--report names more than one file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--device names more than one phone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--device needs --report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--report needs a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--device needs a serial number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gathers the log of the PC, the log the phone application wrote on the phone and the log of the phone software updater, shows them in one window and exports them as a plain-text report for support staff.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As the first argument: run the first-time-run wizard, which installs the phone application, before the window opens.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --report: hide the personal details (the user&apos;s name and home folder, the machine&apos;s name, serial numbers and IMEIs, e-mail, MAC and IP addresses) behind placeholders such as [user] and [serial 1], as File &gt; Hide personal details in reports does.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--hide-personal needs --report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PHONES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which phones to talk to: &quot;phones&quot; for real phones through the phone library (package diagnova-phones), &quot;demo&quot; for the demo phones of the substitute middleware. Without it, the setting &quot;middleware&quot; chooses, else the phone library where it is installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--middleware is given more than once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--middleware takes &quot;phones&quot; or &quot;demo&quot;, not &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gather the three logs as a refresh does and write the report the window&apos;s export writes to FILE, without a window or display. FILE is replaced only by a complete report, and only when it is a regular file; - writes the report to standard output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FORMAT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --report: the report&apos;s format, text (the default) for the plain-text report that File &gt; Export writes, or json for the same logs as JSON for programs, which File &gt; Export as JSON... writes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the command line is wrong, such as an unknown option or report format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format is given more than once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format needs --report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format takes %1, not &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDeviceSelectionComboBox</name>
    <message>
        <source>(Select device)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDeviceSelectionPage</name>
    <message>
        <source>Select your mobile device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select your mobile device from the list above.&lt;br /&gt;&lt;br /&gt;In case you have not connected your mobile device yet, please do so now.&lt;br /&gt;&lt;br /&gt;Use the &lt;i&gt;Linkwise&lt;/i&gt; wizard of Trovane Syncora in case the device does not show up automatically.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDiagnovaMainWin</name>
    <message>
        <source>Export information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mobile device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updex log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To get the most recent status from your mobile device, use the Diagnova application on your device.&lt;br /&gt;&lt;br /&gt;You will find the application in the menu Applications / My own on your mobile device.&lt;br /&gt;&lt;br /&gt;When Diagnova has finished, click Ok.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting up log view...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information was saved to the text file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>which was placed on your desktop.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can use an email application of your choice to send the file as an email attachment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information could not be saved to the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check there is enough space on the disk and that you have sufficient permissions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document could not be printed. Please make sure that the printer is properly connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing to mobile device...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please finish the installation on your mobile device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not install the Diagnova application on the mobile device. Please make sure the device is properly connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help file %1 could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help file %1 could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Refresh information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;install Diagnova application to mobile device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export &amp;as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send by e-&amp;mail...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As&amp;k before each refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Mobile device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Updex log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send by e-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help topics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Diagnova application is being installed on the mobile device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logs are being refreshed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop it and close %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information was saved to the text file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information could not be exported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check that there is enough space on the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report of %1 is attached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No e-mail program could be found to send the report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The e-mail program could not open a message with the report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report was saved as %1; attach it to a message yourself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document was saved as the PDF file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The installation was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre&amp;view report...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hide personal details in reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mobile device connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 connected via %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not refreshed yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last refreshed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information was saved to the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files (*.%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information was saved to the file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as %1...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDiagnovaSisInstaller</name>
    <message>
        <source>Could not extract the Diagnova mobile device application file. Please make sure your disk is not full and that you have write permissions for your temporary directory.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CFindBar</name>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous match (Shift+F3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next match (F3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the find bar (Escape)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No match</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continued from the start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continued from the end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CFirstTimeRunDialog</name>
    <message>
        <source> collects information on the status of your mobile device and PC and helps you diagnose possible problems.&lt;br /&gt;&lt;br /&gt;Use the Linkwise wizard of Trovane Syncora to connect your mobile device to the PC.&lt;br /&gt;&lt;br /&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> needs to install the Diagnova application on your mobile device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start the Diagnova application from the&lt;br /&gt;Applications &gt; My Own menu on your mobile device before clicking Ok.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready to use </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to quit?&lt;br /&gt;&lt;br /&gt;To use </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CInstallationPage</name>
    <message>
        <source>Installation on mobile device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reinstall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing Diagnova.sis on mobile device...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation package successfully transferred to the device.&lt;br /&gt;&lt;br /&gt;Please finish the installation on your mobile device, then click Next.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The installation failed. Please check that your mobile device is still connected to your PC.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CLogItemView</name>
    <message>
        <source>Copy value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy name and value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy whole log as text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CLogItemViewTable</name>
    <message>
        <source>Section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Enter to view the whole value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <message>
        <source>Still working, no progress for %1 s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CProgressReporter</name>
    <message>
        <source>Updex log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operating system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows Vista </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows Server &quot;Longhorn&quot; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows Server 2003 &quot;R2&quot; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows XP Professional x64 Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows Server 2003, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows XP </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows 2000 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows NT </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workstation 4.0 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Professional </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datacenter Edition for Itanium-based Systems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enterprise Edition for Itanium-based Systems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datacenter x64 Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enterprise x64 Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard x64 Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datacenter Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enterprise Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datacenter Server </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced Server </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server 4.0, Enterprise Edition </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server 4.0 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workstation </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>invalid root path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>remote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>local</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locale name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decimal symbol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Short date format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROCESSOR_ARCHITECTURE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEMP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WINDIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Win32s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows 95 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OSR2 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows 98 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SE </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Windows Millennium Edition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Build </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows Service Pack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Pack 6a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operating system language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary user group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows shell folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(not set)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows locale information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U.S.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metric system (S.I.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language for non-Unicode programs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Environment variables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOMEDRIVE variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOMEDRIVE drive type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOMEPATH variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Does home directory exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time zone information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight saving adjustment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC timestamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active and available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No devices present</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Infrared manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth stack </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wirelet.log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TrovaneSyncora.log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tethra.log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trovane Syncora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trovane Syncora Enterprise Edition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tethra version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wirelet version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trovane Syncora files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HuxRegPermissions.log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_CTYPE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_NUMERIC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_TIME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_COLLATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_MONETARY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_MESSAGES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_PAPER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_ADDRESS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_TELEPHONE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_MEASUREMENT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_IDENTIFICATION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (not installed; the C locale is used)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (exists)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (does not exist)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Templates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMPDIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XDG_CONFIG_HOME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XDG_DATA_HOME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISPLAY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WAYLAND_DISPLAY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distribution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kernel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Architecture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X11</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wayland</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wayland (from WAYLAND_DISPLAY)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X11 (from DISPLAY)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (untranslated)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User interface language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locale settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LANG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LANGUAGE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LC_ALL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thousands separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Character set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in force now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not in force now; begins %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight saving time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (not writable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (writable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temporary folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PCI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No radio switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocked by a hardware switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocked by software (rfkill)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running, but gave no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not running (no system bus)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iPhone or iPad (usbmuxd)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Android with USB debugging (adb)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media device (MTP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth adapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth service (BlueZ)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected through</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Radio switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Powered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discoverable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No phones connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usbmuxd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>libimobiledevice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>libusbmuxd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>libmtp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usbmuxd (iPhones)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>libmtp (MTP devices)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adb (Android)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device manager (DMAPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File system (FSAPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media (MCAPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installed from a package</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Package %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (package %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not needed: usbmuxd opens iPhones for every user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No: the phone has no device file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No: %1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No: this user may not open %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access to phones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (port %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>udev rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switched off: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Middleware library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Substitute middleware (simulated phones)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registry stand-in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Library named there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demo set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phones folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulated phones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone connection software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usbmuxd service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running (process %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adb server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running, listening on port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not running (nothing listens on port %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seat access (uaccess)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installed (package %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and more than %1 more</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CReportCommand</name>
    <message>
        <source>it is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a report&apos;s file name has at most %1 characters, none of \ / : * ? &quot; &lt; &gt; | or control characters, and no &quot;..&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 is not writable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no phone with the serial number %1 is connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 phones are connected and none was named with --device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the report to %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the report to %1: writing it failed, and nothing changed under its name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trovane Syncora is missing; the report %1 was written without the phone&apos;s log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the report %2 was written without the phone&apos;s log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no phone is connected; the report %1 holds the PC and updater logs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on standard output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a symbolic link; name the file it leads to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file but a device, a FIFO or a socket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the report to standard output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report was written to %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CReportFormat</name>
    <message>
        <source>plain text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CReportPreviewDialog</name>
    <message>
        <source>This is the report as it would be exported now. Your personal details are hidden: the marked places stand for them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the report as it would be exported now, with your personal details. To hide them, choose &lt;b&gt;Hide personal details in reports&lt;/b&gt; in the File menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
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
    <name>CTextDisplayButton</name>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to view log content</source>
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
    <name>QLabel</name>
    <message>
        <source>Drag this to an email to attach Diagnova data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log information could not be exported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check that there is enough space on the disk.</source>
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
    <message>
        <source>Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Infrared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bluetooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No devices connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> via </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred during startup:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trovane Syncora is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please install one Trovane Syncora in order to be able to run </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy whole log as text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
