import { describe, expect, test } from 'vitest';
import type { AuthUser } from '../sync/auth-manager.svelte';
import { accountView, providerBadge, statusBadge } from './account-card';

const user = (fields: { email?: string; full_name?: string; avatar_url?: string; provider?: string }): AuthUser =>
	({
		id: 'u1',
		aud: 'authenticated',
		created_at: '',
		email: fields.email,
		user_metadata: { full_name: fields.full_name, avatar_url: fields.avatar_url },
		app_metadata: { provider: fields.provider }
	}) as AuthUser;

describe('accountView', () => {
	test.each([
		[
			'everything set',
			{ email: 'ana.rojas@uni.cl', full_name: 'Ana Rojas', avatar_url: 'https://a.test/p.png', provider: 'discord' },
			{ name: 'Ana Rojas', emailLine: 'ana.rojas@uni.cl', provider: 'discord', avatarUrl: 'https://a.test/p.png' }
		],
		['no full name: the e-mail before its at sign', { email: 'ana.rojas@uni.cl' }, { name: 'ana.rojas', emailLine: 'ana.rojas@uni.cl', provider: 'github', avatarUrl: null }],
		['neither', {}, { name: 'Invitado', emailLine: 'Sin sesión activa', provider: 'github', avatarUrl: null }],
		['an empty name and provider', { full_name: '', provider: '', email: 'x@y.cl' }, { name: 'x', emailLine: 'x@y.cl', provider: 'github', avatarUrl: null }]
	])('%s', (_, fields, view) => {
		expect(accountView(user(fields))).toEqual(view);
	});
});

describe('statusBadge', () => {
	test.each([
		['offline', 'Sin conexión', 'warning', 'wifi-off', false],
		['disconnected', 'No sincronizado', 'neutral', 'circle-alert', false],
		['connecting', 'Conectando...', 'warning', 'refresh-cw', true],
		['syncing', 'Sincronizando...', 'warning', 'refresh-cw', true],
		['idle', 'Sincronizado', 'success', 'circle-check', false],
		['error', 'Error', 'error', 'circle-alert', false],
		['something else', 'No sincronizado', 'neutral', 'circle-alert', false],
		['toString', 'No sincronizado', 'neutral', 'circle-alert', false]
	])('%s', (status, label, tone, icon, turning) => {
		expect(statusBadge(status)).toEqual({ label, tone, icon, turning });
	});
});

describe('providerBadge', () => {
	test.each([
		['github', 'mdi:github', 'github'],
		['google', 'mdi:google', 'google'],
		['discord', 'ic:baseline-discord', 'discord'],
		['gitlab', null, 'github']
	])('%s', (provider, icon, style) => {
		expect(providerBadge(provider)).toEqual({ icon, style });
	});
});
