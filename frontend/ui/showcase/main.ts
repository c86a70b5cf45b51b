// Every piece of the UI kit in its states, outside the program's routes. Query parameters:
// theme (a theme id, "dark" unless given) and open ("side", "sheet", "modal" or "confirm")
// to start with that dialog open.
import { mount } from 'svelte';
import '../../assets/app.css';
import '../tokens.css';
import { themeStyleSheet } from '../theme-tokens';
import Showcase from './Showcase.svelte';

const params = new URLSearchParams(location.search);
const style = document.createElement('style');
style.textContent = themeStyleSheet();
document.head.append(style);
const theme = params.get('theme') ?? 'dark';
if (theme !== 'light') document.documentElement.className = theme;

mount(Showcase, { target: document.getElementById('showcase')!, props: { open: params.get('open') } });
