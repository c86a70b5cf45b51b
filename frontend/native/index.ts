// The page's calls into the native shell: commands, window buttons, the system opener, events and downloads.
export { invoke, setInvoke, type InvokeFn } from './invoke';
export { closeWindow, minimizeWindow, toggleMaximizeWindow } from './window';
export { openExternal } from './opener';
export { listen, type ShellEvent, type Unlisten } from './events';
export { watchDownloads, type Downloads } from './download';
